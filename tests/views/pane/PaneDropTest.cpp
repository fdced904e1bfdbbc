/*
 * Sends synthetic drag events to the list of a real FilePaneView and checks what becomes of the
 * files on disk. DropShell prepares the folders and the view, turns a row name into a drop point
 * and plays a whole drag in one call. A drop is answered at once but its file work finishes later,
 * so the tests first assert that it was accepted and then wait for the files. The last test sends
 * the events one by one, because it looks at the drop target in the middle of a drag.
 */
#include "views/pane/FilePaneView.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"

#include "PaneViewFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// The left pane on "target" (the folder "inbox" and the file "note.txt"); three files to drop in
// "source".
struct DropShell : TabsFixture {
    DropShell()
    {
        // Each file holds its own name as contents, so a copy can be told by its bytes as well as
        // by its name.
        for (const char *name : { "one.txt", "two.txt", "three.txt" })
            tree.writeFile(QStringLiteral("source/") + QLatin1String(name), name);
        tree.makeFolder(QStringLiteral("target/inbox"));
        tree.writeFile(QStringLiteral("target/note.txt"), "n");
        // The 2 counts the entries of "target", so both have to exist before the folder is shown.
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("target")), 2));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        // Drop points are taken from row rectangles and the viewport height, so the window needs a
        // real size with room below the last row.
        window.resize(800, 500);
        window.show();
    }
    PaneListView &list() const { return *view->listView(); }
    QPoint rowPoint(const QString &name) const
    {
        // Gives the centre of the row in viewport coordinates. A name that is not listed gives
        // QPoint(0, 0), which is still a position in the viewport and no error, so wait until the
        // row is listed before asking.
        for (int row = 0; row < list().listModel().rowCount(); ++row) {
            if (list().listModel().item(row).name == name)
                return list().visualRect(list().listModel().index(row, 0)).center();
        }
        return {};
    }
    QPoint emptyArea() const { return QPoint(30, list().viewport()->height() - 5); }
    // text/uri-list as file managers write it: CRLF after each URL.
    QByteArray uriList() const
    {
        QByteArray lines;
        for (const char *name : { "one.txt", "two.txt", "three.txt" })
            lines += fileURL(tree.path(QStringLiteral("source/") + QLatin1String(name))).toEncoded() + "\r\n";
        return lines;
    }
    // Enters, moves over `point` and drops there; returns whether the drop was accepted.
    bool drop(QMimeData &data, const QPoint &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // An item view gets its drag events on the viewport, and row points are in viewport
        // coordinates too, so they need no mapping.
        QWidget *viewport = list().viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(QPointF(point), actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &dropped);
        // True says only that the drop was taken; the files may still be on their way.
        return dropped.isAccepted();
    }

    // A member of the derived struct, the window is destroyed before the TabsFixture base whose
    // pane and tabs were handed to the view.
    QWidget window;
    FilePaneView *view;
};

} // namespace

TEST(PaneDrop, FilesDroppedOnAFolderRowMoveThereOrAreCopiedWithCtrl)
{
    DropShell shell;
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), shell.uriList());
    ASSERT_TRUE(shell.drop(data, shell.rowPoint(QStringLiteral("inbox"))));
    ASSERT_TRUE(waitUntil([&] { return entryNames(shell.tree.path(QStringLiteral("target/inbox"))).size() == 3; }));
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("target/inbox"))),
        (QStringList { QStringLiteral("one.txt"), QStringLiteral("three.txt"), QStringLiteral("two.txt") }));
    EXPECT_TRUE(entryNames(shell.tree.path(QStringLiteral("source"))).isEmpty());

    // Back again, then the same drop with Ctrl held copies.
    for (const char *name : { "one.txt", "two.txt", "three.txt" })
        shell.tree.writeFile(QStringLiteral("source/") + QLatin1String(name), name);
    shell.tree.makeFolder(QStringLiteral("target/copies"));
    // The new folder must be listed before rowPoint() can find it. The three rows are "inbox",
    // "copies" and "note.txt".
    shell.left().reload();
    ASSERT_TRUE(waitUntil([&] { return shell.list().listModel().rowCount() == 3; }));
    ASSERT_TRUE(shell.drop(data, shell.rowPoint(QStringLiteral("copies")), Qt::ControlModifier));
    // The copies take their names together, once synced: their hidden sidecars count as entries before.
    ASSERT_TRUE(waitUntil([&] {
        return entryNames(shell.tree.path(QStringLiteral("target/copies")))
            == QStringList { QStringLiteral("one.txt"), QStringLiteral("three.txt"), QStringLiteral("two.txt") };
    }));
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("source"))).size(), 3);
    EXPECT_EQ(shell.tree.read(QStringLiteral("target/copies/two.txt")), QByteArray("two.txt"));
}

TEST(PaneDrop, GnomeListOnTheEmptyAreaGoesIntoThePanesFolder)
{
    DropShell shell;
    QMimeData data;
    // The first line says copy or cut; it is no URL.
    data.setData(QStringLiteral("x-special/gnome-copied-files"),
        "copy\n" + fileURL(shell.tree.path(QStringLiteral("source/one.txt"))).toEncoded());
    ASSERT_TRUE(shell.drop(data, shell.emptyArea()));
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("target/one.txt")); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("source/one.txt")));
    // If the first line were read as a file name, an entry called "copy" could turn up here.
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("target/copy")));
}

TEST(PaneDrop, OtherSchemesAreIgnored)
{
    DropShell shell;
    QMimeData data;
    data.setUrls({ QUrl(QStringLiteral("http://127.0.0.1/one.txt")) });
    EXPECT_FALSE(shell.drop(data, shell.rowPoint(QStringLiteral("inbox"))));
    EXPECT_FALSE(shell.drop(data, shell.emptyArea()));
    // Nothing happens: no copy, no prompt, no message.
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("target"))),
        (QStringList { QStringLiteral("inbox"), QStringLiteral("note.txt") }));
    EXPECT_FALSE(shell.left().errorMessage());
    EXPECT_FALSE(shell.left().conflictPrompt());
}

TEST(PaneDrop, TheFolderRowUnderTheDragIsTheDropTarget)
{
    DropShell shell;
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), shell.uriList());
    QWidget *viewport = shell.list().viewport();
    // The target is read right after the move event, so the list has to update it while handling
    // that event.
    const auto hover = [&](const QPoint &point) {
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return shell.list().dropTargetURL();
    };
    QDragEnterEvent enter(shell.emptyArea(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Folder, file, folder: the file row must clear the target, and coming back must set it again.
    // The last hover leaves "inbox" as the target, so the leave event below has something to
    // clear.
    EXPECT_EQ(hover(shell.rowPoint(QStringLiteral("inbox"))), fileURL(shell.tree.path(QStringLiteral("target/inbox"))));
    EXPECT_EQ(hover(shell.rowPoint(QStringLiteral("note.txt"))), std::nullopt);
    EXPECT_EQ(hover(shell.rowPoint(QStringLiteral("inbox"))), fileURL(shell.tree.path(QStringLiteral("target/inbox"))));
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(shell.list().dropTargetURL(), std::nullopt);
}
