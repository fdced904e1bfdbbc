// The pane's edit commands against real files and Qt's clipboard in this process: the offscreen
// platform has no clipboard shared with other programs, so "another program" is a write to
// QClipboard that does not come from ClipboardManager.
#include "core/ClipboardManager.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/PasteFiles.h"
#include "pane/PaneEditTestSupport.h"
#include "platform/AppPaths.h"
#include "platform/Trash.h"

#include "support/LocalHTTPServer.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Waits for the queue to be empty and for progress to have ended. The tests call it after they
// have seen a file appear, because a file can be in place before its operation has finished, and
// the next paste needs an idle application.
bool waitForIdleOperations()
{
    return waitUntil(
        [] { return FileOperationQueue::shared().operations().isEmpty() && !ProgressCenter::shared().isRunning(); });
}

// Encodes a small image in memory, so that the bytes put on the clipboard can be compared with
// those of the pasted file.
QByteArray pngBytes()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The folder that the download test expects to be empty again once its file has been moved to the
// pane's folder.
QString pasteFolderBase()
{
    return AppPaths::privateTempBaseLocation() + QStringLiteral("/Corvalent-Paste");
}

// The tests compare these texts with the pane's message in full, so a change of wording in the
// application has to be repeated here.
const QString archiveRefusal
    = QStringLiteral("ZIP contents can only be changed by editing an existing file with Open or Open With.");
const QString nothingToPaste = QStringLiteral("The clipboard has nothing Corvalent can paste here.");

} // namespace

// Two panes share the one ClipboardManager and the one system clipboard. The test goes through the
// states in order: nothing copied, the app's own copy, a foreign write, and a copied path. Each
// step relies on the files the steps before it left in dest.
TEST(PaneEditCommands, CopyPastesTheAppsItemsUntilAnotherProgramWritesTheClipboard)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.writeFile(QStringLiteral("src/b.txt"), "b");
    tree.makeFolder(QStringLiteral("dest"));
    PaneViewModel source;
    showFolder(source, tree.path(QStringLiteral("src")), 2);
    PaneViewModel target;
    showFolder(target, tree.path(QStringLiteral("dest")), 0);

    // Nothing selected: neither clipboard changes.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    source.copySelection();
    EXPECT_FALSE(ClipboardManager::shared().hasItems());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    source.setSelection({ url(tree.path(QStringLiteral("src/a.txt"))) });
    source.copySelection();
    target.paste();
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("dest/a.txt")); }));
    ASSERT_TRUE(waitForIdleOperations());
    // Copied items paste any number of times; a second paste asks about the name it took.
    target.paste();
    ASSERT_TRUE(waitUntil([&] { return target.conflictPrompt().has_value(); }));
    // Keeping both gives the second copy the first free number, so a.txt stays and a 2.txt is
    // added.
    target.resolveConflict(FileConflictPolicy::keepBoth);
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("dest/a 2.txt")); }));
    ASSERT_TRUE(waitForIdleOperations());

    // Another program copies b.txt: the paste takes the clipboard, not the app's a.txt.
    auto *other = new QMimeData;
    // The URL goes straight to QClipboard, so ClipboardManager still holds a.txt from the earlier
    // copy while the system clipboard lists b.txt. The clipboard takes ownership of the data
    // object, so the test does not delete it.
    other->setUrls({ url(tree.path(QStringLiteral("src/b.txt"))) });
    QGuiApplication::clipboard()->setMimeData(other);
    target.paste();
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("dest/b.txt")); }));
    ASSERT_TRUE(waitForIdleOperations());
    // a 3.txt is the name another paste of a.txt would have taken after a 2.txt; its absence shows
    // that the app's older items were not used.
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/a 3.txt")));

    // Copy Path replaces the clipboard too; a path is nothing a pane can paste.
    source.copySelectedPaths();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tree.path(QStringLiteral("src/a.txt")));
    source.setSelection({});
    source.copySelectedPaths();
    // With an empty selection the command copies the path of the folder the pane shows.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tree.path(QStringLiteral("src")));
    target.paste();
    EXPECT_EQ(message(target), nothingToPaste);
    // The three entries are a.txt, a 2.txt and b.txt; the refused paste added nothing.
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))).size(), 3);
}

// A cut is good for one paste. The test follows it from the cut through the start of the move to a
// second paste that finds nothing, and then checks that newer clipboard contents survive the move.
TEST(PaneEditCommands, CutPastesOnceAndEmptiesBothClipboardsWhenTheMoveStarts)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.makeFolder(QStringLiteral("dest"));
    PaneViewModel source;
    showFolder(source, tree.path(QStringLiteral("src")), 1);
    PaneViewModel target;
    showFolder(target, tree.path(QStringLiteral("dest")), 0);

    source.setSelection({ url(tree.path(QStringLiteral("src/a.txt"))) });
    source.cutSelection();
    EXPECT_TRUE(ClipboardManager::shared().isCut());
    const QByteArray gnome
        = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-special/gnome-copied-files"));
    // In this format the first line names the action and the file URLs follow, which is how other
    // file managers tell a cut from a copy.
    EXPECT_TRUE(gnome.startsWith("cut\nfile://")) << gnome.toStdString();
    target.paste();
    // Has to be checked before any wait: paste() returns while the move is still to start, and
    // until then the cut must be held.
    EXPECT_TRUE(ClipboardManager::shared().hasItems()) << "emptied only when the job starts";
    ASSERT_TRUE(waitUntil([] { return !ClipboardManager::shared().hasItems(); }));
    ASSERT_TRUE(waitForIdleOperations());
    EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "a");
    EXPECT_FALSE(tree.exists(QStringLiteral("src/a.txt")));

    // The system clipboard was emptied too, as other file managers do: nothing lists the moved
    // file for a second paste here or in another program.
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    // No data at all counts as empty too. The failure text may use the pointer, because it is
    // evaluated only when the condition is false, and a null pointer makes the condition true.
    EXPECT_TRUE(!held || held->formats().isEmpty()) << held->formats().join(QLatin1Char(' ')).toStdString();
    target.paste();
    EXPECT_EQ(message(target), nothingToPaste);
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))), QStringList { QStringLiteral("a.txt") });

    // Something copied since a cut stays when that cut is pasted.
    const QUrl b = url(tree.writeFile(QStringLiteral("src/b.txt"), "b"));
    source.reload();
    // The count alone would not do: the listing from before the move also had one item, a.txt, so
    // the URL must show that the new listing is in.
    ASSERT_TRUE(waitUntil([&] { return source.items().size() == 1 && source.items().first().url() == b; }));
    source.setSelection({ b });
    source.cutSelection();
    target.paste();
    // Written after paste() has taken b.txt but before its move starts. When the job then empties
    // the clipboard of the cut, it must notice that the contents are no longer its own and leave
    // them.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("dest/b.txt")); }));
    ASSERT_TRUE(waitForIdleOperations());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied meanwhile"));
}

// Cut items pasted over a taken name: Cancel keeps the cut on the clipboard and both files as
// they were, so the next paste asks again; Replace then moves the item over the old one, which
// goes to the Trash.
TEST(PaneEditCommands, ACutPastedOverATakenNameAsksEachTime)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/a.txt"), "new");
    tree.writeFile(QStringLiteral("dest/a.txt"), "old");
    PaneViewModel source;
    showFolder(source, tree.path(QStringLiteral("src")), 1);
    PaneViewModel target;
    showFolder(target, tree.path(QStringLiteral("dest")), 1);
    source.setSelection({ url(tree.path(QStringLiteral("src/a.txt"))) });
    source.cutSelection();

    target.paste();
    ASSERT_TRUE(waitUntil([&] { return target.conflictPrompt().has_value(); }));
    target.dismissConflictPrompt();
    ASSERT_TRUE(waitForIdleOperations());
    EXPECT_TRUE(ClipboardManager::shared().isCut());
    EXPECT_EQ(tree.read(QStringLiteral("src/a.txt")), "new");
    EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "old");

    target.paste();
    ASSERT_TRUE(waitUntil([&] { return target.conflictPrompt().has_value(); }));
    EXPECT_EQ(target.conflictPrompt()->names, QStringList { QStringLiteral("a.txt") });
    target.resolveConflict(FileConflictPolicy::replace);
    // The emptied ClipboardManager only marks the start of the move; the idle wait that follows
    // marks its end, after which the files can be checked.
    ASSERT_TRUE(waitUntil([] { return !ClipboardManager::shared().hasItems(); }));
    ASSERT_TRUE(waitForIdleOperations());
    EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "new");
    EXPECT_FALSE(tree.exists(QStringLiteral("src/a.txt")));
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))), QStringList { QStringLiteral("a.txt") });
    // The replaced file is looked up in the Trash by the path it had before, and exactly one entry
    // is expected.
    EXPECT_EQ(Trash::entriesFor(tree.path(QStringLiteral("dest/a.txt"))).size(), 1);
}

// Copies an sftp address through ClipboardManager directly, with no pane or connection involved.
// Such an address must not reach other programs, neither as a URL nor as text.
TEST(PaneEditCommands, RemoteItemsStayOffTheSystemClipboard)
{
    // This text must be gone after the copy. If it stayed, another program would paste something
    // older than what the user copied last, and the hasText check below would fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ClipboardManager::shared().copy({ QUrl(QStringLiteral("sftp://u@host/home/u/a.txt")) });
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->urls().isEmpty());
    EXPECT_FALSE(data->hasText());
    // The clipboard is still the app's own, so a paste in the app takes the remote item.
    EXPECT_TRUE(ClipboardManager::shared().isPasteboardCurrent());
}

TEST(PaneEditCommands, ArchiveWorkspacesRefuseCutAndPasteButNotCopy)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("workspace/inner/a.txt"), "a");
    PaneViewModel pane;
    // Ties the folder workspace to the archive a.zip. The pane then shows inner, a folder below
    // the registered one, so the test also covers subfolders of a workspace.
    pane.registerArchiveEditSession(
        { url(tree.path(QStringLiteral("a.zip"))), url(tree.path(QStringLiteral("workspace"))), {} });
    showFolder(pane, tree.path(QStringLiteral("workspace/inner")), 1);
    EXPECT_TRUE(pane.isArchiveWorkspace());
    pane.setSelection({ url(tree.path(QStringLiteral("workspace/inner/a.txt"))) });

    pane.copySelection();
    EXPECT_TRUE(ClipboardManager::shared().hasItems());
    EXPECT_FALSE(pane.errorMessage().has_value());
    pane.cutSelection();
    EXPECT_EQ(message(pane), archiveRefusal);
    // The refused cut must leave the earlier copy as it was, still a copy and not turned into a
    // cut.
    EXPECT_FALSE(ClipboardManager::shared().isCut());
    // Clears the refusal of the cut, so that the same text found below can only come from the
    // paste.
    pane.setErrorMessage(std::nullopt);
    pane.paste();
    EXPECT_EQ(message(pane), archiveRefusal);
    EXPECT_FALSE(pane.conflictPrompt().has_value());

    // A folder beside the workspace whose name merely starts the same is no workspace.
    tree.makeFolder(QStringLiteral("workspace2"));
    showFolder(pane, tree.path(QStringLiteral("workspace2")), 0);
    EXPECT_FALSE(pane.isArchiveWorkspace());
}

// Follows one pasted image through paste, undo, a redo that is blocked by a new file, and a redo
// that succeeds. The file name contains the time, so it is read from the pane's selection and not
// worked out here.
TEST(PaneEditCommands, PastedImagesTakeFreeNamesAndRedoNeverOverwrites)
{
    TempTree tree;
    PaneViewModel pane;
    showFolder(pane, tree.path(), 0);
    const QByteArray png = pngBytes();
    // The names of this second and the next few are taken: the paste numbers its name, whichever
    // second it lands in.
    const QDateTime now = QDateTime::currentDateTime();
    // Takes the names for the current second and the four after it. A paste that lands two seconds
    // later, for example, finds its plain name in use and has to end in " 2.png".
    for (int second = 0; second < 5; ++second)
        tree.writeFile(pastedImageName(now.addSecs(second)), "older");
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    pane.paste();
    // The pane selects the file it has pasted, which both signals the end of the paste and gives
    // the test its URL.
    ASSERT_TRUE(waitUntil([&] { return pane.selection().size() == 1; }));
    const QUrl pasted = *pane.selection().begin();
    const QString name = pasted.fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Pasted Image ")) && name.endsWith(QStringLiteral(" 2.png")))
        << name.toStdString();
    QFile file(pasted.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must hold the clipboard's PNG bytes as they were given, not a newly encoded image.
    EXPECT_EQ(file.readAll(), png);
    file.close();
    // Asserted, not just expected, because the undo below acts on the last step and must not reach
    // a different one.
    ASSERT_EQ(UndoCenter::shared().undoStack().last().name, QStringLiteral("Paste Image"));

    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    EXPECT_FALSE(QFileInfo::exists(pasted.toLocalFile())) << "undo moves it to the Trash";
    // Something else takes the name before the redo: the redo fails, says so, and keeps it.
    tree.writeFile(name, "someone else's");
    EXPECT_FALSE(awaitTask(UndoCenter::shared().redo()));
    EXPECT_EQ(tree.read(name), "someone else's");
    EXPECT_TRUE(message(pane).contains(name)) << message(pane).toStdString();
    // The failed step stays on the redo stack, so the same redo can be tried again once the name
    // is free.
    EXPECT_EQ(UndoCenter::shared().redoStack().size(), 1);
    QFile::remove(tree.path(name));
    EXPECT_TRUE(awaitTask(UndoCenter::shared().redo()));
    EXPECT_EQ(tree.read(name), png);
}

// Serves the download from a server in this process and covers a good address, a failing one and
// text that is no address. Progress labels are gathered through a signal, as they are replaced
// while the operation runs.
TEST(PaneEditCommands, WebAddressesDownloadThenMoveIntoTheFolder)
{
    LocalHTTPServer server(true);
    server.setResponse(QStringLiteral("/a.bin"), { "200 OK", {}, "payload", false });
    TempTree tree;
    PaneViewModel pane;
    showFolder(pane, tree.path(), 0);
    QStringList labels;
    // Context object of the connection. It is declared after labels and so destroyed before it,
    // which ends the connection while the list the lambda writes to still exists.
    QObject listening;
    QObject::connect(&ProgressCenter::shared(), &ProgressCenter::changed, &listening, [&] {
        if (ProgressCenter::shared().label())
            labels << *ProgressCenter::shared().label();
    });

    // The spaces and the newline around the address are deliberate: the paste must still recognise
    // it.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("  %1 \n").arg(server.url(QStringLiteral("/a.bin")).toString()));
    pane.paste();
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("a.bin")); }));
    ASSERT_TRUE(waitForIdleOperations());
    EXPECT_EQ(tree.read(QStringLiteral("a.bin")), "payload");
    EXPECT_TRUE(labels.contains(QStringLiteral("Downloading from 127.0.0.1…"))) << labels.join(u'|').toStdString();
    const auto activities = ProgressCenter::shared().activities();
    EXPECT_TRUE(std::any_of(activities.begin(), activities.end(), [](const FileOperationActivity &activity) {
        return activity.completionMessage == QStringLiteral("Downloaded a.bin");
    }));
    // Waited for and not checked at once, since the folder may be removed a little after the file
    // has arrived.
    ASSERT_TRUE(waitUntil([] { return entryNames(pasteFolderBase()).isEmpty(); })) << "the request folder goes";

    // A failed download says why and moves nothing.
    QGuiApplication::clipboard()->setText(server.url(QStringLiteral("/missing")).toString());
    pane.paste();
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    ASSERT_TRUE(waitForIdleOperations());
    // The newest activity comes first in the list, so this is the failed download and not the
    // earlier one.
    EXPECT_EQ(ProgressCenter::shared().activities().first().completionMessage, QStringLiteral("Download failed"));
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("a.bin") });

    // Plain words paste nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("just some words"));
    pane.paste();
    // Read without a wait: the refusal is set before paste() returns and replaces the message of
    // the failed download.
    EXPECT_EQ(message(pane), nothingToPaste);
}

TEST(PaneEditCommands, DownloadsWaitForTheRunningOperation)
{
    TempTree tree;
    PaneViewModel pane;
    showFolder(pane, tree.path(), 0);
    // Makes the application look busy without a real operation, so the paste meets a running
    // activity for certain.
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("Other"), 1, std::nullopt);
    QGuiApplication::clipboard()->setText(QStringLiteral("http://127.0.0.1:9/a.bin"));
    pane.paste();
    EXPECT_EQ(message(pane), QStringLiteral("Wait for the current file operation to finish."));
    // ProgressCenter is shared by all tests in the process. An activity left running would keep
    // later waits for an idle application from ending.
    ProgressCenter::shared().finish(running, QStringLiteral("done"), 1, 0);
}
