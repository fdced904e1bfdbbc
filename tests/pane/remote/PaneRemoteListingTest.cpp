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

    // A server the manager was never connected to.
    pane.navigate(QUrl(QStringLiteral("sftp://nobody@127.0.0.1:1/srv")));
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_EQ(
        pane.errorMessage(), QStringLiteral("The SFTP connection is no longer active. Connect to the server again."));
}
