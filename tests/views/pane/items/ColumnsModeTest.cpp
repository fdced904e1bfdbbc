/*
 * Drives a shown pane view through its view modes and checks when the columns browser is shown and
 * when it is gone. The fixture lists a small folder in the left pane before it builds the view,
 * and its helpers switch modes through the menu and turn an item name into a click point. One test
 * goes through the picker, the other sets the mode on the pane model, and both read the outcome
 * from the view. The browser has to be fetched again after a switch, because the view returns null
 * for it while the list is shown.
 */
#include "pane/ColumnsBrowserModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/items/ColumnListView.h"
#include "views/pane/items/ColumnsBrowser.h"
#include "views/pane/items/PaneListView.h"

#include "views/pane/PaneViewFixture.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The left pane on "target" (the folders "inbox" and "outbox", and a.txt), in a shown pane view.
struct ColumnsShell : TabsFixture {
    ColumnsShell()
    {
        tree.writeFile(QStringLiteral("target/inbox/letter.txt"));
        tree.makeFolder(QStringLiteral("target/outbox"));
        tree.writeFile(QStringLiteral("target/a.txt"));
        // The 3 stands for inbox, outbox and a.txt; letter.txt lies one level deeper and does not
        // count.
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("target")), 3));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        window.resize(900, 600);
        window.show();
    }

    // Chooses `title` in the More menu's View picker.
    void choose(const QString &title)
    {
        // If no entry has this title nothing is triggered, so a wrong title shows up only in the
        // checks after the call.
        QMenu more;
        PaneMenus::fillMoreMenu(more, *view);
        for (QAction *action : more.actions()) {
            if (action->text() != QStringLiteral("View"))
                continue;
            for (QAction *mode : action->menu()->actions()) {
                if (mode->text() == title)
                    mode->trigger();
            }
        }
    }

    QPoint rowCentre(int level, const QString &name) const
    {
        // The browser and the column at `level` must exist by now, and the name must be an entry
        // of target itself.
        ColumnListView *column = view->columnsBrowser()->columnView(level);
        return column->rowRect(column->rowOf(tree.path(QStringLiteral("target/") + name))).center();
    }

    QWidget window;
    FilePaneView *view;
};

} // namespace

TEST(ColumnsMode, TheViewPickerShowsTheColumnsBrowserWhichStartsAfreshEachTime)
{
    ColumnsShell shell;
    shell.choose(QStringLiteral("Columns"));
    EXPECT_EQ(shell.left().viewMode(), ViewMode::columns);
    ColumnsBrowser *browser = shell.view->columnsBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(shell.view->currentPresentation(), browser);
    ASSERT_TRUE(waitUntil([&] { return browser->isVisible() && browser->columnView(0); }));
    EXPECT_FALSE(shell.view->listView()->isVisible());

    QTest::mouseClick(
        browser->columnView(0)->viewport(), Qt::LeftButton, {}, shell.rowCentre(0, QStringLiteral("inbox")));
    ASSERT_TRUE(waitUntil([&] { return browser->columnView(1) != nullptr; }));
    EXPECT_EQ(itemNames(browser->columnView(1)->items()), QStringList { QStringLiteral("letter.txt") });

    // A right click on a row opens the pane's item menu for it.
    QWidget *viewport = browser->columnView(0)->viewport();
    const QPoint a = shell.rowCentre(0, QStringLiteral("a.txt"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, a, viewport->mapToGlobal(a));
    // sendEvent returns only after delivery, so the menu is looked up without a wait.
    QCoreApplication::sendEvent(viewport, &event);
    QMenu *menu = browser->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();

    shell.choose(QStringLiteral("List"));
    EXPECT_EQ(shell.view->currentPresentation(), shell.view->listView());
    EXPECT_EQ(shell.view->columnsBrowser(), nullptr);
    shell.choose(QStringLiteral("Columns"));
    ASSERT_NE(shell.view->columnsBrowser(), nullptr);
    // inbox stood open in a second column before the list was chosen; one column and an empty
    // stack mean none of that came back.
    EXPECT_EQ(shell.view->columnsBrowser()->model().columnCount(), 1);
    EXPECT_TRUE(shell.view->columnsBrowser()->model().stack().isEmpty());
}

TEST(ColumnsMode, AServerFolderShowsTheListAndThisComputerTheColumnsAgain)
{
    ColumnsShell shell;
    shell.left().setViewMode(ViewMode::columns);
    ASSERT_NE(shell.view->columnsBrowser(), nullptr);
    shell.left().navigate(QUrl(QStringLiteral("sftp://nobody@127.0.0.1:1/srv")));
    ASSERT_TRUE(shell.left().isRemoteLocation());
    EXPECT_EQ(shell.view->currentPresentation(), shell.view->listView());
    EXPECT_EQ(shell.view->columnsBrowser(), nullptr);
    // The mode outlasts the list shown in its place, so returning to the local folder needs no
    // second setViewMode.
    EXPECT_EQ(shell.left().viewMode(), ViewMode::columns);

    shell.left().navigate(fileURL(shell.tree.path(QStringLiteral("target"))));
    ASSERT_NE(shell.view->columnsBrowser(), nullptr);
    EXPECT_EQ(shell.view->currentPresentation(), shell.view->columnsBrowser());
}
