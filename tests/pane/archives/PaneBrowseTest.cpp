/*
 * Opens archives from a pane and checks what the user is left with: the folder shown, the
 * permissions of the unpacked files, the edit session and the message when opening is refused. A
 * test builds its archives in a temporary tree, lists the folder in the pane and opens one by name
 * through the fixture, which waits for the command to end. The last test calls the command
 * directly, because there another operation is still running.
 */
#include "operations/ArchiveWorkspace.h"
#include "pane/archives/PaneArchives.h"
#include "platform/AppPaths.h"

#include "PaneArchiveTestSupport.h"

#include <QFile>
#include <QUuid>

#include "platform/PathNames.h"

using Type = CraftedEntry::Type;

namespace {

QString workspacesFolder()
{
    return AppPaths::privateTempBaseLocation() + QLatin1Char('/') + QLatin1String(archiveBrowserFolderName);
}

class PaneBrowseTest : public ::testing::Test {
protected:
    // The mark is taken before the command starts; taken afterwards it could already be the
    // command's own activity, and the wait would run into its timeout. An error message left in
    // the pane also ends the wait, so clear it before browsing again after a failure.
    void browse(const QString &name)
    {
        const QString archive = folder + QLatin1Char('/') + name;
        const QUuid before = newestActivity();
        browseArchive(pane, url(archive), name, QFileInfo(archive).size());
        ASSERT_TRUE(waitForArchiveCommand(pane, before));
    }

    // Counts the entries on disk at the time of the call, so the archives have to be written
    // first.
    void show() { showFolder(pane, folder, int(entryNames(folder).size())); }

    // Follows the pane: the unpacked folder after a successful open, the work folder again after
    // going back.
    QString workspace() const { return pane.currentURL().toLocalFile(); }

    // `folder` is initialised from `tree`, so `tree` has to be declared before it. The pane comes
    // last and is destroyed first, while its files still exist.
    TempTree tree;
    QString folder = tree.makeFolder(QStringLiteral("work"));
    PaneViewModel pane;
};

} // namespace

TEST_F(PaneBrowseTest, AZipOpensWritableWithOneSessionAndBackLeavesIt)
{
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        tree.writeFile(QStringLiteral("src/") + QLatin1String(name), name);
    zipFiles(folder + QStringLiteral("/photos.zip"), tree.path(QStringLiteral("src")),
        { QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg") });
    show();

    browse(QStringLiteral("photos.zip"));
    EXPECT_EQ(lastCompletion(), QStringLiteral("Opened photos.zip"));
    EXPECT_EQ(PathNames::parent(workspace()), workspacesFolder());
    // fromString gives a null id for text that is not a UUID, so this checks the form of the
    // folder's name.
    EXPECT_TRUE(QUuid::fromString(QFileInfo(workspace()).fileName()).isNull() == false);
    EXPECT_EQ(entryNames(workspace()),
        (QStringList { QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg") }));
    // 0200 is the owner's write bit; the other bits are left out of the check.
    EXPECT_EQ(permissionBits(workspace() + QStringLiteral("/a.jpg")) & 0200, 0200u);
    ASSERT_EQ(pane.archiveEditSessions().size(), 1);
    EXPECT_EQ(pane.archiveEditSessions().begin()->archiveURL, url(folder + QStringLiteral("/photos.zip")));
    EXPECT_TRUE(pane.isArchiveWorkspace());

    // Copied now, because workspace() gives another path once the pane goes back.
    const QString first = workspace();
    pane.goBack();
    EXPECT_EQ(pane.currentURL(), url(folder));
    browse(QStringLiteral("photos.zip"));
    EXPECT_NE(workspace(), first) << "a workspace is never reused";
}

TEST_F(PaneBrowseTest, OtherArchivesOpenReadOnlyWithoutASession)
{
    tree.writeFile(QStringLiteral("src/album/a.jpg"), "a");
    tree.writeFile(QStringLiteral("src/b.jpg"), "b");
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                  { QStringLiteral("-czf"), folder + QStringLiteral("/photos.tar.gz"), QStringLiteral("album"),
                      QStringLiteral("b.jpg") },
                  tree.path(QStringLiteral("src"))),
        0);
    show();

    browse(QStringLiteral("photos.tar.gz"));
    EXPECT_EQ(lastCompletion(), QStringLiteral("Opened photos.tar.gz"));
    EXPECT_TRUE(pane.archiveEditSessions().isEmpty());
    EXPECT_FALSE(pane.isArchiveWorkspace());
    // Folders keep their execute bits so that they can be entered (0555), files are only readable
    // (0444); write permission is gone from both.
    EXPECT_EQ(permissionBits(workspace()), 0555u);
    EXPECT_EQ(permissionBits(workspace() + QStringLiteral("/album")), 0555u);
    EXPECT_EQ(permissionBits(workspace() + QStringLiteral("/album/a.jpg")), 0444u);
    EXPECT_EQ(permissionBits(workspace() + QStringLiteral("/b.jpg")), 0444u);
}

TEST_F(PaneBrowseTest, RefusalsAndFailuresLeaveNoWorkspace)
{
    tree.writeFile(QStringLiteral("work/notes.zip"), "a text file, not an archive\n");
    // `d/../../z` goes one folder down and two up, so it climbs out as well, but the message names
    // just the first three unsafe paths.
    craftArchive(folder + QStringLiteral("/evil.zip"),
        { { "fine.txt" }, { "../evil" }, { "/etc/x" }, { "~/y" }, { "d/../../z" } });
    // The hard link's target is not in the archive, so this one fails in bsdtar itself, whose own
    // text ends up in the message.
    craftArchive(folder + QStringLiteral("/broken.tar"), { { "h", Type::hardlink, {}, 0, "missing" } });
    show();
    const struct {
        const char *name;
        const char *completion;
        QString message;
    } cases[] = {
        { "notes.zip", "Archive could not be opened",
            QStringLiteral("Could not open notes.zip: the archive could not be read; it may be damaged or in a format "
                           "that cannot be read") },
        { "evil.zip", "Archive could not be opened safely",
            QStringLiteral("Archive browsing was blocked because it contains unsafe paths: ../evil, /etc/x, ~/y") },
        { "broken.tar", "Archive could not be opened",
            QStringLiteral("Could not open broken.tar: h: Hard-link target 'missing' does not exist.: No such file or "
                           "directory\nbsdtar: Error exit delayed from previous errors.") },
    };
    // Workspaces of the process's earlier tests stay until it ends.
    const QStringList workspacesBefore = entryNames(workspacesFolder());
    for (const auto &c : cases) {
        // The previous case's message would let the wait return before this command has done
        // anything.
        pane.setErrorMessage(std::nullopt);
        browse(QLatin1String(c.name));
        EXPECT_EQ(lastCompletion(), QLatin1String(c.completion)) << c.name;
        EXPECT_EQ(message(pane), c.message) << c.name;
        EXPECT_EQ(pane.currentURL(), url(folder));
        // Compares names with the earlier listing, so a half-filled workspace left by a failure
        // shows up as an extra one.
        EXPECT_EQ(entryNames(workspacesFolder()), workspacesBefore) << c.name;
    }
}

TEST_F(PaneBrowseTest, WaitsForTheRunningOperation)
{
    craftArchive(folder + QStringLiteral("/a.zip"), { { "a.txt" } });
    show();
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("Copying"), 1, std::nullopt);
    // Not browse(): its wait needs the progress center to be idle, and the operation begun above
    // keeps it busy. Nothing is awaited, so the refusal has to be in place when the call returns.
    browseArchive(pane, url(folder + QStringLiteral("/a.zip")), QStringLiteral("a.zip"), 0);
    ProgressCenter::shared().finish(running, QStringLiteral("done"), 1, 0);
    EXPECT_EQ(message(pane), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_EQ(pane.currentURL(), url(folder));
}
