#include "core/StoredLocation.h"
#include "pane/PaneViewModel.h"
#include "remote/RemoteTestSupport.h"

#include <QDir>

#include <sys/stat.h>

namespace {

// The same entries in a local folder and in a folder on the server.
void layOut(const QString &root)
{
    for (const char *name : { "b.txt", "A.txt", "file10", "file9", ".hidden" }) {
        QFile file(root + QLatin1Char('/') + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
        file.write(name);
        file.close();
        ::chmod(QFile::encodeName(file.fileName()).constData(), 0644);
    }
    for (const char *name : { "zeta", "Alpha" }) {
        QDir().mkdir(root + QLatin1Char('/') + QLatin1String(name));
        ::chmod(QFile::encodeName(root + QLatin1Char('/') + QLatin1String(name)).constData(), 0755);
    }
    QFile::link(QStringLiteral("zeta"), root + QStringLiteral("/link"));
}

} // namespace

TEST_F(RemoteTest, ARemotePaneListsThroughTheManagerInTheLocalOrder)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remoteFolder = readableFolder(f.passwordUserHome);
    layOut(remoteFolder->path());
    TempTree local;
    layOut(local.path());

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));

    PaneViewModel localPane;
    qint64 localRevision = localPane.contentsRevision();
    localPane.navigate(QUrl::fromLocalFile(local.path()));
    ASSERT_TRUE(listedAgain(localPane, localRevision));

    PaneViewModel pane(std::nullopt, nullptr, manager.get());
    qint64 revision = pane.contentsRevision();
    const QUrl remoteURL = SFTPConnectionManager::remoteURL(request, remoteFolder->path());
    pane.navigate(remoteURL);
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_FALSE(pane.errorMessage());
    // Sorted as locally (folders first, natural order of numbers), except that a remote link
    // to a folder is no folder and sorts among the files.
    QStringList localOrder = itemNames(localPane.items());
    localOrder.removeOne(QStringLiteral("link"));
    localOrder.append(QStringLiteral("link"));
    EXPECT_EQ(itemNames(pane.items()), localOrder);
    EXPECT_EQ(itemNames(pane.items()), QStringList({ "Alpha", "zeta", "A.txt", "b.txt", "file9", "file10", "link" }));
    for (const FileItem &item : pane.items()) {
        EXPECT_FALSE(item.isLocal());
        EXPECT_EQ(item.remotePermissions,
            item.isSymbolicLink    ? 0777u
                : item.isDirectory ? 0755u
                                   : 0644u)
            << item.name.toStdString();
    }

    pane.setShowHidden(true);
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_TRUE(itemNames(pane.items()).contains(QStringLiteral(".hidden")));

    // A folder the server refuses: the pane stays there, empty, with the reason.
    QUrl missing = remoteURL;
    missing.setPath(remoteFolder->path() + QStringLiteral("/missing"));
    pane.navigate(missing);
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_EQ(pane.currentURL(), missing);
    EXPECT_TRUE(pane.items().isEmpty());
    ASSERT_TRUE(pane.errorMessage());
    EXPECT_TRUE(pane.errorMessage()->contains(QLatin1String("No such file or folder.")))
        << pane.errorMessage()->toStdString();

    // A server the manager was never connected to: no failure, the pane waits for the server.
    pane.navigate(QUrl(QStringLiteral("sftp://nobody@127.0.0.1:1/srv")));
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_FALSE(pane.errorMessage()) << pane.errorMessage()->toStdString();
    EXPECT_EQ(pane.disconnectedServer(), QStringLiteral("nobody@127.0.0.1:1"));
    EXPECT_TRUE(pane.items().isEmpty());
    // Back on this computer it waits for nothing.
    pane.navigate(QUrl::fromLocalFile(local.path()));
    EXPECT_FALSE(pane.disconnectedServer());
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_FALSE(pane.disconnectedServer());
}

// Two panes on the folders of a server that is not connected, as a start restores them, and one
// that listed its folder before the server was disconnected: each waits for the server without a
// message, and each lists its own folder once the server is connected; a pane that has gone
// elsewhere meanwhile is left alone.
TEST_F(RemoteTest, PanesWaitingForTheirServerListTheirFoldersOnceItIsConnected)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remoteFolder = readableFolder(f.passwordUserHome);
    layOut(remoteFolder->path());
    QFile innerFile(remoteFolder->path() + QStringLiteral("/Alpha/inner.txt"));
    ASSERT_TRUE(innerFile.open(QIODevice::WriteOnly));
    innerFile.close();
    ::chmod(QFile::encodeName(innerFile.fileName()).constData(), 0644);
    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    const QUrl folder = SFTPConnectionManager::remoteURL(request, remoteFolder->path());
    const QUrl inner = SFTPConnectionManager::remoteURL(request, remoteFolder->path() + QStringLiteral("/Alpha"));
    const auto restoredAt = [](const QUrl &url) {
        PaneSessionSnapshot snapshot;
        snapshot.path = StoredLocation::toText(url);
        return snapshot;
    };
    const QStringList folderNames { "Alpha", "zeta", "A.txt", "b.txt", "file9", "file10", "link" };

    awaitTask(manager->connect(request));
    PaneViewModel listedBefore(restoredAt(folder), nullptr, manager.get());
    ASSERT_TRUE(waitUntil([&] { return itemNames(listedBefore.items()) == folderNames; }));
    awaitTask(manager->disconnect(request.sessionKey()));
    listedBefore.reload();
    ASSERT_TRUE(waitUntil([&] { return listedBefore.disconnectedServer().has_value(); }));
    EXPECT_TRUE(listedBefore.items().isEmpty());

    PaneViewModel atFolder(restoredAt(folder), nullptr, manager.get());
    PaneViewModel atInner(restoredAt(inner), nullptr, manager.get());
    PaneViewModel leftMeanwhile(restoredAt(folder), nullptr, manager.get());
    for (PaneViewModel *pane : { &atFolder, &atInner, &leftMeanwhile }) {
        ASSERT_TRUE(waitUntil([&] { return pane->disconnectedServer().has_value(); }));
        EXPECT_EQ(*pane->disconnectedServer(), request.sessionKey());
        EXPECT_FALSE(pane->errorMessage()) << pane->errorMessage()->toStdString();
        EXPECT_TRUE(pane->listingFailed());
        EXPECT_TRUE(pane->items().isEmpty());
    }
    TempTree local;
    leftMeanwhile.navigate(QUrl::fromLocalFile(local.path()));
    const qint64 leftRevision = leftMeanwhile.contentsRevision() + 1;
    ASSERT_TRUE(waitUntil([&] { return leftMeanwhile.contentsRevision() == leftRevision; }));

    awaitTask(manager->connect(request));
    ASSERT_TRUE(waitUntil([&] {
        return itemNames(atFolder.items()) == folderNames && itemNames(atInner.items()) == QStringList({ "inner.txt" })
            && itemNames(listedBefore.items()) == folderNames;
    }));
    for (PaneViewModel *pane : { &atFolder, &atInner, &listedBefore }) {
        EXPECT_FALSE(pane->disconnectedServer());
        EXPECT_FALSE(pane->listingFailed());
        EXPECT_FALSE(pane->errorMessage());
    }
    EXPECT_EQ(atFolder.currentURL(), folder);
    EXPECT_EQ(atInner.currentURL(), inner);
    EXPECT_EQ(leftMeanwhile.currentURL(), QUrl::fromLocalFile(local.path()));
    EXPECT_EQ(leftMeanwhile.contentsRevision(), leftRevision);
}
