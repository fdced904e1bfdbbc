/*
 * Checks how a pane creates folders and files: which name a new item gets, what is refused, what a
 * failed creation shows, how undo and redo treat the item and which permission bits it ends up
 * with. Tests build a temporary tree, show it in a pane, request items and wait on a visible
 * condition, because the creation runs off the GUI thread. The undo history is the single shared
 * UndoCenter, so sizes are compared with a count taken beforehand. Outcomes are read from the
 * pane's message and selection as well as from the disk.
 */
#include "core/UndoCenter.h"
#include "pane/PaneEditTestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The selection is a set, so several names would come out in no fixed order; the callers compare
// only against one-name lists, where that cannot matter.
QStringList selectedNames(const PaneViewModel &pane)
{
    QStringList names;
    for (const QUrl &selected : pane.selection())
        names << selected.fileName();
    return names;
}

} // namespace

TEST(PaneNewItems, FoldersAndFilesTakeTheFirstFreeName)
{
    TempTree tree;
    // The link's target does not exist, so a check that follows links would call this name free.
    // The link still occupies it, and the unnamed file below has to become "New File 2.txt".
    tree.makeLink(QStringLiteral("New File.txt"), tree.path(QStringLiteral("missing")));
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);

    // The three requests are issued without waiting in between. Each name has to be settled after
    // the previous folder exists, giving "New folder", "New folder 2" and "New folder 3"; names
    // chosen at the time of the call would all be the same.
    for (int i = 0; i < 3; ++i)
        pane.createNewFolder();
    pane.createNewFolder(QStringLiteral("  spaced  "));
    pane.createNewFile(QString(), QStringLiteral("héllo"));
    // Surrounding blanks, tabs and line breaks are cut from a file name, giving "notes.md",
    // whereas the folder name "  spaced  " keeps its spaces.
    pane.createNewFile(QStringLiteral(" \tnotes.md \n"));
    // They run one after another, off the GUI thread; the last selects its item.
    ASSERT_TRUE(waitUntil([&] { return selectedNames(pane) == QStringList { QStringLiteral("notes.md") }; }));
    EXPECT_FALSE(pane.errorMessage().has_value()) << message(pane).toStdString();
    EXPECT_EQ(selectedNames(pane), QStringList { QStringLiteral("notes.md") });
    EXPECT_EQ(entryNames(tree.path()),
        (QStringList { QStringLiteral("  spaced  "), QStringLiteral("New File 2.txt"), QStringLiteral("New File.txt"),
            QStringLiteral("New folder"), QStringLiteral("New folder 2"), QStringLiteral("New folder 3"),
            QStringLiteral("notes.md") }));
    // The text is written as UTF-8, where é is the two bytes c3 a9. The letter after \xa9 is no
    // hex digit, so the escape ends there.
    EXPECT_EQ(tree.read(QStringLiteral("New File 2.txt")), QByteArray("h\xc3\xa9llo"));
    EXPECT_EQ(tree.read(QStringLiteral("notes.md")), QByteArray());
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("New folder 3"))).isDir());
    // Seven entries: the link, three numbered folders, the spaced folder and two files. The rows
    // can lag behind the selection, so the selection is checked again once they have caught up.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 7; }));
    EXPECT_EQ(selectedNames(pane), QStringList { QStringLiteral("notes.md") }) << "the new item stays selected";
}

TEST(PaneNewItems, InvalidNamesAndArchiveWorkspacesAreRefused)
{
    TempTree tree;
    PaneViewModel pane;
    showFolder(pane, tree.path(), 0);
    const auto steps = UndoCenter::shared().undoStack().size();
    // The name " .. " is refused because trimming leaves "..". A NUL cannot be part of a POSIX
    // file name: a system call would stop reading at it and see only "a".
    const struct {
        QString name;
        bool folder;
        QString expected;
    } cases[] = {
        { QStringLiteral("a/b"), true, QStringLiteral("The folder name is not valid.") },
        { QStringLiteral("."), true, QStringLiteral("The folder name is not valid.") },
        { QStringLiteral(".."), true, QStringLiteral("The folder name is not valid.") },
        { QStringLiteral("a/b"), false, QStringLiteral("The file name is not valid.") },
        { QStringLiteral(" .. "), false, QStringLiteral("The file name is not valid.") },
        { QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), false,
            QStringLiteral("The file name is not valid.") },
    };
    for (const auto &c : cases) {
        // Neighbouring cases expect the same text, so a message left over from the previous case
        // could hide a missing refusal. The check follows without a wait because these refusals
        // are made within the call.
        pane.setErrorMessage(std::nullopt);
        if (c.folder)
            pane.createNewFolder(c.name);
        else
            pane.createNewFile(c.name);
        EXPECT_EQ(message(pane), c.expected) << c.name.toStdString();
    }
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
    EXPECT_EQ(UndoCenter::shared().undoStack().size(), steps);

    // The session refers to the folder shown in the pane, which from here on counts as ZIP
    // contents, so both kinds of creation are refused there.
    pane.registerArchiveEditSession({ url(tree.path(QStringLiteral("a.zip"))), url(tree.path()), {} });
    pane.createNewFolder();
    EXPECT_EQ(message(pane),
        QStringLiteral("ZIP contents can only be changed by editing an existing file with Open or Open With."));
    pane.setErrorMessage(std::nullopt);
    pane.createNewFile();
    EXPECT_FALSE(message(pane).isEmpty());
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
}

// The name was free when it was looked up, and the creation fails all the same: a name longer than
// a name may be, or a folder the user may not write to. The failure is shown and no undo step is
// pushed for an item that was never made.
TEST(PaneNewItems, ACreationThatFailsAfterItsNameWasFoundFreeShowsWhyAndLeavesNoUndoStep)
{
    // Common Linux file systems allow 255 bytes in a name. Looking up 300 characters finds no such
    // item, and only the creation reports the error.
    const QString tooLong(300, QLatin1Char('x'));
    const struct {
        bool folder;
        bool readOnly;
        QString expected;
    } cases[] = {
        { true, false, QStringLiteral("Cannot create folder: File name too long") },
        { false, false, QStringLiteral("Cannot create file: File name too long") },
        { true, true, QStringLiteral("Cannot create folder: Permission denied") },
        { false, true, QStringLiteral("Cannot create file: “fresh” could not be written: Permission denied") },
    };
    // Root is not held back by permission bits, so the read-only cases would succeed if they ran
    // as root.
    runAsUnprivilegedUser([&] {
        for (const auto &each : cases) {
            SCOPED_TRACE(each.expected.toStdString());
            TempTree tree;
            const QString folder = tree.makeFolder(QStringLiteral("work"));
            if (each.readOnly) {
                // Read and execute without write: the folder can still be listed and names looked
                // up in it, but no entry can be added.
                ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            PaneViewModel pane;
            showFolder(pane, folder, 0);
            const auto steps = UndoCenter::shared().undoStack().size();
            // The read-only cases use a short valid name, so the missing permission is the only
            // thing that can make them fail.
            const QString name = each.readOnly ? QStringLiteral("fresh") : tooLong;
            if (each.folder)
                pane.createNewFolder(name);
            else
                pane.createNewFile(name, QStringLiteral("bytes"));
            ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
            EXPECT_EQ(message(pane).toStdString(), each.expected.toStdString());
            EXPECT_EQ(UndoCenter::shared().undoStack().size(), steps);
            EXPECT_EQ(entryNames(folder), QStringList());
            // Removing an entry from a folder needs write permission on it, so that is given back
            // before the tree goes out of scope.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    });
}

TEST(PaneNewItems, UndoTrashesAndRedoRecreatesWithoutOverwriting)
{
    TempTree tree;
    PaneViewModel pane;
    showFolder(pane, tree.path(), 0);
    UndoCenter &undo = UndoCenter::shared();

    const auto steps = undo.undoStack().size();
    pane.createNewFolder();
    // The new undo step is the sign that the folder has been made; only then can a file be put
    // inside it.
    ASSERT_TRUE(waitUntil([&] { return undo.undoStack().size() == steps + 1; }));
    tree.writeFile(QStringLiteral("New folder/put inside"), "x");
    // The step is called "New Folder" with a capital F, while the folder on disk is "New folder".
    ASSERT_EQ(undo.undoStack().last().name, QStringLiteral("New Folder"));
    ASSERT_TRUE(awaitTask(undo.undo()));
    EXPECT_FALSE(tree.exists(QStringLiteral("New folder"))) << "to the Trash, contents and all";
    ASSERT_TRUE(awaitTask(undo.redo()));
    // Redo creates the folder anew instead of fetching the old one from the Trash, so "put inside"
    // does not come back.
    EXPECT_TRUE(entryNames(tree.path(QStringLiteral("New folder"))).isEmpty()) << "made again, empty";

    pane.createNewFile(QStringLiteral("a.txt"), QStringLiteral("first"));
    // The top step is still "New Folder" after the redo above, so the change of name shows that
    // the file has been made.
    ASSERT_TRUE(waitUntil([&] { return undo.undoStack().last().name == QStringLiteral("New File"); }));
    tree.writeFile(QStringLiteral("a.txt"), "edited later");
    ASSERT_TRUE(awaitTask(undo.undo()));
    EXPECT_FALSE(tree.exists(QStringLiteral("a.txt")));
    ASSERT_TRUE(awaitTask(undo.redo()));
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "first") << "the bytes first written";

    // The name is taken between undo and redo: the redo refuses, says so and keeps the step.
    ASSERT_TRUE(awaitTask(undo.undo()));
    tree.writeFile(QStringLiteral("a.txt"), "someone else's");
    pane.setErrorMessage(std::nullopt);
    // A failed redo yields false and leaves its step on the redo stack, where it can be tried
    // again.
    EXPECT_FALSE(awaitTask(undo.redo()));
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "someone else's");
    EXPECT_TRUE(message(pane).startsWith(QStringLiteral("Redo could not create the item again:\na.txt: ")))
        << message(pane).toStdString();
    EXPECT_EQ(undo.redoStack().last().name, QStringLiteral("New File"));
}

// New items get the modes any program of the user would give them: 0777 (0666 for a file) less the
// umask, so a folder made in a group's shared folder under umask 002 is group-writable.
TEST(PaneNewItems, NewItemsTakeTheirModeFromTheUmask)
{
    // For the umask 022, 0777 & ~022 is 0755 and 0666 & ~022 is 0644.
    const struct {
        mode_t umask;
        mode_t folderMode;
        mode_t fileMode;
    } cases[] = {
        { 002, 0775, 0664 },
        { 022, 0755, 0644 },
        { 077, 0700, 0600 },
    };
    // The umask can only be read by setting it, so this call both saves the process's own value
    // and installs a known one.
    const mode_t original = ::umask(022);
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << c.umask);
        TempTree tree;
        PaneViewModel pane;
        showFolder(pane, tree.path(), 0);
        ::umask(c.umask);
        // The umask belongs to the whole process and counts at the moment the worker creates the
        // item, so it has to stay in force until the wait below has seen the last file.
        pane.createNewFolder(QStringLiteral("shared"));
        pane.createNewFile(QStringLiteral("notes.txt"), QStringLiteral("n"));
        ASSERT_TRUE(waitUntil([&] { return selectedNames(pane) == QStringList { QStringLiteral("notes.txt") }; }));
        ::umask(022);
        struct stat folder { };
        struct stat file { };
        ASSERT_EQ(::lstat(QFile::encodeName(tree.path(QStringLiteral("shared"))).constData(), &folder), 0);
        ASSERT_EQ(::lstat(QFile::encodeName(tree.path(QStringLiteral("notes.txt"))).constData(), &file), 0);
        // The mask 07777 drops the file type bits that st_mode also carries and keeps the
        // permission, setuid, setgid and sticky bits.
        EXPECT_EQ(folder.st_mode & 07777, c.folderMode) << std::oct << (folder.st_mode & 07777);
        EXPECT_EQ(file.st_mode & 07777, c.fileMode) << std::oct << (file.st_mode & 07777);
    }
    ::umask(original);
}
