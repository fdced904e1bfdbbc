/*
 * Checks that a browsed archive cannot be changed from any of the listed pane commands and that
 * files can still be copied out of it. The fixture packs the same three items as a ZIP and as a
 * tar.gz, and browse() opens one of them in `pane`, while `other` stands for a second pane.
 * Commands are run against the workspace, and their refusals are read from the pane that reports
 * them. Manifests of the workspace and of the real folder, taken before and compared after, show
 * whether anything changed in spite of the message.
 */
#include "core/ClipboardManager.h"
#include "operations/ArchiveWorkspace.h"
#include "pane/archives/PaneArchives.h"
#include "platform/AppPaths.h"

#include "PaneArchiveTestSupport.h"

#include <functional>

// The tests run as root, for whom the read-only permissions of a workspace stop nothing: every
// refusal here comes from the pane and the workspace's backend.

namespace {

// Expected only from the pane that browsed a ZIP; another pane answers with the general text
// below, even for a ZIP's workspace.
const QString zipRefusal
    = QStringLiteral("ZIP contents can only be changed by editing an existing file with Open or Open With.");
const QString readOnlyRefusal = QStringLiteral("The contents of a browsed archive cannot be changed here.");

class PaneReadOnlyWorkspaceTest : public ::testing::Test {
protected:
    // Order matters: nested.zip is packed first because it goes into both outer archives, and the
    // folder is shown last, when its 3 items (two archives and outside.txt) exist.
    void SetUp() override
    {
        tree.writeFile(QStringLiteral("src/notes.txt"), "notes");
        tree.writeFile(QStringLiteral("src/inner/a.txt"), "a");
        zipFiles(tree.path(QStringLiteral("src/nested.zip")), tree.path(QStringLiteral("src")),
            { QStringLiteral("notes.txt") });
        const QStringList names { QStringLiteral("notes.txt"), QStringLiteral("inner"), QStringLiteral("nested.zip") };
        zipFiles(folder + QStringLiteral("/photos.zip"), tree.path(QStringLiteral("src")), names);
        ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                      QStringList { QStringLiteral("-czf"), folder + QStringLiteral("/photos.tar.gz") } + names,
                      tree.path(QStringLiteral("src"))),
            0);
        outside = tree.writeFile(QStringLiteral("work/outside.txt"), "outside");
        showFolder(pane, folder, 3);
    }

    // Returns once the pane lists the contents of the workspace, which the helpers below rely on.
    // A failed ASSERT leaves this function but not the calling test.
    void browse(const QString &name)
    {
        const QString archive = folder + QLatin1Char('/') + name;
        const QUuid before = newestActivity();
        browseArchive(pane, url(archive), name, QFileInfo(archive).size());
        ASSERT_TRUE(waitForArchiveCommand(pane, before));
        ASSERT_TRUE(waitUntil([&] {
            // The count alone proves nothing, because the folder shown before has 3 items as well;
            // the first item must also lie in the pane's new location.
            return pane.items().size() == 3 && pane.items().first().url() == inWorkspace(pane.items().first().name);
        }));
    }

    // Follows the pane's current location, so it names a workspace only after browse(). The tests
    // keep the value in a variable before they go on.
    QString workspace() const { return pane.currentURL().toLocalFile(); }
    QUrl inWorkspace(const QString &name) const { return url(workspace() + QLatin1Char('/') + name); }

    // Empty when no item has that name. The rename case dereferences the result unchecked and so
    // depends on browse() having waited for the listing.
    std::optional<FileItem> listed(const QString &name) const
    {
        for (const FileItem &item : pane.items())
            if (item.name == name)
                return item;
        return std::nullopt;
    }

    // Running operations are counted in one place for the whole process, but transfer checks per
    // pane, so a test that uses both panes has to ask for both.
    bool settled(const PaneViewModel &of) const
    {
        return !ProgressCenter::shared().isRunning() && of.transferChecksRunning() == 0;
    }

    TempTree tree;
    // Made by a member initialiser, hence before SetUp() runs and after `tree`, which is declared
    // above it.
    QString folder = tree.makeFolder(QStringLiteral("work"));
    QString outside;
    PaneViewModel pane;
    PaneViewModel other;
};

} // namespace

TEST_F(PaneReadOnlyWorkspaceTest, NoCommandOfAPaneChangesABrowsedArchive)
{
    showFolder(other, folder, 3);
    for (const auto &[archive, refusal] : { std::pair { QStringLiteral("photos.tar.gz"), readOnlyRefusal },
             std::pair { QStringLiteral("photos.zip"), zipRefusal } }) {
        // In the second round the pane still shows the first archive's workspace, so it is brought
        // back to the real folder first.
        showFolder(pane, folder, 3);
        browse(archive);
        const QString shown = workspace();
        const QStringList workspaceBefore = treeManifest(shown);
        const QStringList folderBefore = treeManifest(folder);
        // The lambdas hold references and build their URLs when run, so they act on the workspace
        // of the current round.
        const struct {
            const char *command;
            std::function<void()> run;
            // The pane in which the refusal must appear: the one that runs the command, which is
            // `other` for "copy across" alone.
            PaneViewModel *reporter;
        } cases[] = {
            { "new folder", [&] { pane.createNewFolder(QStringLiteral("x")); }, &pane },
            { "new file", [&] { pane.createNewFile(QStringLiteral("x.txt")); }, &pane },
            { "rename", [&] { pane.renameItem(*listed(QStringLiteral("notes.txt")), QStringLiteral("y.txt")); },
                &pane },
            { "delete",
                [&] {
                    pane.setSelection({ inWorkspace(QStringLiteral("notes.txt")) });
                    pane.deleteSelection();
                },
                &pane },
            { "secure delete", [&] { pane.secureDeleteSelection({ inWorkspace(QStringLiteral("notes.txt")) }); },
                &pane },
            { "cut",
                [&] {
                    pane.setSelection({ inWorkspace(QStringLiteral("notes.txt")) });
                    pane.cutSelection();
                },
                &pane },
            { "paste",
                [&] {
                    // Sets the clipboard itself, so the result does not depend on what the "cut"
                    // case before it left there.
                    ClipboardManager::shared().copy({ url(outside) });
                    pane.paste();
                },
                &pane },
            { "drop in", [&] { pane.dropItems({ url(outside) }, url(shown), true); }, &pane },
            { "copy across",
                [&] {
                    other.setSelection({ url(outside) });
                    other.copySelectionTo(url(shown));
                },
                &other },
            { "move out",
                [&] {
                    // Moving would take the file out of the workspace, so this is refused, whereas
                    // a copy out is allowed, as the next test shows.
                    pane.setSelection({ inWorkspace(QStringLiteral("notes.txt")) });
                    pane.moveSelectionTo(url(folder));
                },
                &pane },
            { "compress",
                [&] {
                    pane.setSelection({ inWorkspace(QStringLiteral("notes.txt")) });
                    compressSelection(pane);
                },
                &pane },
            { "extract",
                [&] {
                    // nested.zip lies inside the workspace, and extracting it would put a new
                    // folder there.
                    pane.setSelection({ inWorkspace(QStringLiteral("nested.zip")) });
                    extractSelectedArchives(pane);
                },
                &pane },
        };
        for (const auto &c : cases) {
            // Without this, a command that reported nothing would pass on the message of the case
            // before it.
            c.reporter->setErrorMessage(std::nullopt);
            c.run();
            // The ZIP text belongs to the pane that browsed the archive and can write its edits back.
            EXPECT_EQ(message(*c.reporter), c.reporter == &pane ? refusal : readOnlyRefusal)
                << c.command << " in " << qPrintable(archive);
            // The refusal has to come before the question: a pending confirmation would mean that
            // the deletion was still on offer.
            EXPECT_FALSE(pane.deleteConfirmation().has_value()) << c.command;
            // Lets work that was started by mistake finish, so that it shows in the manifests
            // below and does not run into the next case.
            ASSERT_TRUE(waitUntil([&] { return settled(pane) && settled(other); }));
        }
        EXPECT_EQ(treeManifest(shown), workspaceBefore) << qPrintable(archive);
        // The real folder is compared too, which would reveal a file moved out or an archive
        // written there.
        EXPECT_EQ(treeManifest(folder), folderBefore) << qPrintable(archive);
    }
}

// Covers the ways in through a second pane: a drop that asks for a move, and deletion of the
// workspace folder itself from one level up.
TEST_F(PaneReadOnlyWorkspaceTest, ItemsDraggedOutAreCopiedAndWorkspacesStayInTheirFolder)
{
    browse(QStringLiteral("photos.tar.gz"));
    const QString shown = workspace();
    const QStringList workspaceBefore = treeManifest(shown);

    // A drop that would move copies instead: the archive's workspace keeps the file.
    showFolder(other, folder, 3);
    // The last argument is false here, and true where the other test drops a file in as a copy.
    other.dropItems({ inWorkspace(QStringLiteral("notes.txt")) }, url(folder), false);
    // The file may appear before the operation has ended, so both are awaited before its contents
    // are read.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folder + QStringLiteral("/notes.txt")) && settled(other); }));
    EXPECT_EQ(tree.read(QStringLiteral("work/notes.txt")), "notes");
    EXPECT_FALSE(other.errorMessage().has_value());
    EXPECT_EQ(treeManifest(shown), workspaceBefore);

    // From the folder that holds the workspaces, a workspace itself cannot be deleted either.
    const QString workspaces
        = AppPaths::privateTempBaseLocation() + QLatin1Char('/') + QLatin1String(archiveBrowserFolderName);
    other.navigate(url(workspaces));
    ASSERT_TRUE(waitUntil([&] {
        // The workspace has to be listed in this pane before it can be selected and deleted.
        return std::any_of(other.items().cbegin(), other.items().cend(),
            [&](const FileItem &item) { return item.url() == url(shown); });
    }));
    other.setSelection({ url(shown) });
    other.deleteSelection();
    // The refusal does not depend on having browsed the archive: this pane merely navigated to the
    // folder above.
    EXPECT_EQ(message(other), readOnlyRefusal);
    EXPECT_FALSE(other.deleteConfirmation().has_value());
    EXPECT_EQ(treeManifest(shown), workspaceBefore);
}
