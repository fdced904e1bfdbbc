/*
 * Checks what a pane's search does on an SFTP folder: it filters the names already listed, goes
 * into no subfolders and reads no contents. The files are written locally into a folder the server
 * offers, then the pane lists them through the connection and is searched. The last part lets a
 * listing fail during a search's pause and makes sure the old search does not come back over the
 * error.
 */
#include "pane/PaneTimeLimits.h"
#include "pane/PaneViewModel.h"
#include "platform/DetachedTask.h"
#include "remote/RemoteTestSupport.h"

namespace {

// Sets mode 0644 on the file and 0755 on its folder, whatever the process's umask, so that the
// server's user can read them. Only the direct parent is opened up, not folders further up that
// mkpath may have made.
void writeReadable(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755);
}

} // namespace

TEST_F(RemoteTest, ARemoteSearchCoversTheListingOnly)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remoteFolder = readableFolder(f.passwordUserHome);
    writeReadable(remoteFolder->path() + QStringLiteral("/alpha.txt"), "alpha");
    writeReadable(remoteFolder->path() + QStringLiteral("/beta.txt"), "alpha");
    writeReadable(remoteFolder->path() + QStringLiteral("/sub/alpha-deep.txt"), "alpha");

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    PaneViewModel pane(std::nullopt, nullptr, manager.get());
    qint64 revision = pane.contentsRevision();
    pane.navigate(SFTPConnectionManager::remoteURL(request, remoteFolder->path()));
    ASSERT_TRUE(listedAgain(pane, revision));
    ASSERT_EQ(itemNames(pane.items()), QStringList({ "sub", "alpha.txt", "beta.txt" }));

    ASSERT_EQ(pane.searchScope(), SearchScope::subfolders);
    pane.setSearchText(QStringLiteral("ALPHA"));
    ASSERT_TRUE(waitUntil([&] { return !pane.isSearching(); }));
    EXPECT_EQ(itemNames(pane.items()), QStringList { "alpha.txt" }) << "subfolders are not visited";

    // Remote contents are never read.
    pane.setSearchContentRegex(true);
    // beta.txt contains alpha, so an empty result shows that its content was not looked at.
    ASSERT_TRUE(waitUntil([&] { return !pane.isSearching(); }));
    EXPECT_TRUE(pane.items().isEmpty());
    EXPECT_FALSE(pane.errorMessage());

    // A listing that fails while a search waits in its pause: the failure stays on show.
    pane.setSearchContentRegex(false);
    ASSERT_TRUE(waitUntil([&] { return !pane.isSearching(); }));
    QDir(remoteFolder->path()).removeRecursively();
    pane.setSearchText(QStringLiteral("beta"));
    ASSERT_TRUE(pane.isSearching());
    pane.reload();
    ASSERT_TRUE(listedAgain(pane, revision));
    EXPECT_FALSE(pane.isSearching());
    // The search's pause ends, and whatever work it might still start ends too: it must not go on
    // with the failed listing.
    waitPastTimerStartedBefore(PaneTimeLimits::searchPause);
    ASSERT_TRUE(detachedWorkPool().waitForDone(30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.items().isEmpty());
    EXPECT_TRUE(pane.errorMessage());
}
