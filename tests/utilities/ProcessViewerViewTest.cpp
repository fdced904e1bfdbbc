/*
 * Drives the process viewer both alone and as a sheet of the main window, and checks what it
 * displays. A view starts a reading when shown, so the tests wait for its model to stop refreshing
 * before they look at the table, then find widgets by object name and rows by PID. The standalone
 * tests read the machine's own processes, a made tree or a path that does not exist yet. The
 * window test shares process-wide registrations, which its fixture puts in place before the window
 * and clears after it.
 */
#include "utilities/ProcessViewerView.h"
#include "MadeProcTree.h"
#include "app/AppCommands.h"
#include "app/CorvalentMainWindow.h"
#include "app/MainWindowRegistry.h"
#include "connections/ConnectServerSheet.h"
#include "settings/KeyboardShortcutManager.h"
#include "support/PaintedText.h"
#include "support/TestSupport.h"
#include "support/ToolTipText.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/OperationCenterView.h"
#include "views/window/WindowSheets.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Reduces the current page of the stack to one string that a test can compare. A page is
// recognised by the labels it holds: the reading text comes back as it is, the unavailable title
// and description are joined by a bar, and a page with neither counts as "table".
QString shownPage(ProcessViewerView &view)
{
    QWidget *page = view.findChild<QStackedWidget *>()->currentWidget();
    if (page->findChild<QLabel *>(QStringLiteral("readingText")))
        return page->findChild<QLabel *>(QStringLiteral("readingText"))->text();
    if (auto *title = page->findChild<QLabel *>(QStringLiteral("unavailableTitle")))
        return title->text() + QLatin1Char('|')
            + page->findChild<QLabel *>(QStringLiteral("unavailableDescription"))->text();
    return QStringLiteral("table");
}

// Looks the PID up in column 1 of the table's own model, so the row follows the current sort and
// search. Gives -1 when the process is not listed, which callers must rule out before they use the
// row.
int rowOfPid(QTreeView *table, qint64 pid)
{
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (table->model()->index(row, 1).data().toString() == QString::number(pid))
            return row;
    }
    return -1;
}

} // namespace

TEST(ProcessViewerView, ReadsFirstThenListsSearchesAndKeepsSelectionAndScrollOnRefresh)
{
    ProcessViewerView view;
    view.show();
    // Checked straight after show(), before waitUntil lets the first reading finish; any later the
    // page could already be the table.
    EXPECT_EQ(shownPage(view), QStringLiteral("Reading running processes…"));
    ASSERT_TRUE(waitUntil([&] { return !view.model().isRefreshing(); }));
    EXPECT_EQ(shownPage(view), QStringLiteral("table"));
    auto *table = view.findChild<QTreeView *>(QStringLiteral("processTable"));
    auto *count = view.findChild<QLabel *>(QStringLiteral("count"));
    const int all = int(view.model().processes().size());
    EXPECT_EQ(table->model()->rowCount(), all);
    // Both places take the same number, since arg() replaces every %1: with 212 processes the
    // label reads "212 of 212 processes".
    EXPECT_EQ(count->text(), QStringLiteral("%1 of %1 processes").arg(all));
    EXPECT_TRUE(view.findChild<QLabel *>(QStringLiteral("subtitle"))->text().startsWith(QStringLiteral("Updated ")));
    QStringList headers;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        headers << table->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({ "Process", "PID", "User", "CPU", "Memory", "State", "Uptime" }));

    auto *search = view.findChild<QLineEdit *>(QStringLiteral("search"));
    // A search of blanks alone must filter nothing out, so the full count stays.
    search->setText(QStringLiteral("   "));
    EXPECT_EQ(table->model()->rowCount(), all);
    search->setText(QStringLiteral("no process is called this"));
    EXPECT_EQ(count->text(), QStringLiteral("0 of %1 processes").arg(all));
    search->clear();

    // A PID stays the same from one reading to the next, while figures such as CPU can change and
    // would reorder the rows under the selection and scroll position.
    view.findChild<QComboBox *>(QStringLiteral("sort"))->setCurrentText(QStringLiteral("PID"));
    const int ownRow = rowOfPid(table, ::getpid());
    ASSERT_GE(ownRow, 0);
    table->selectionModel()->select(
        table->model()->index(ownRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A low table makes the rows overflow, and the middle of the range differs from both ends, so
    // a jump to the top or bottom would show.
    table->resize(table->width(), 200);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    const int scrolled = table->verticalScrollBar()->value();
    // Without a real scroll offset the last comparison would pass as 0 against 0 and prove
    // nothing.
    ASSERT_GT(scrolled, 0);

    auto *refresh = view.findChild<QPushButton *>(QStringLiteral("refresh"));
    refresh->click();
    EXPECT_FALSE(refresh->isEnabled()) << "disabled during a reading";
    EXPECT_EQ(shownPage(view), QStringLiteral("table")) << "a later reading leaves the table in place";
    ASSERT_TRUE(waitUntil([&] { return !view.model().isRefreshing(); }));
    EXPECT_TRUE(refresh->isEnabled());
    // The selection is compared by PID, not by row number, because processes that start or exit
    // between the two readings can shift the rows.
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().siblingAtColumn(1).data().toString(), QString::number(::getpid()));
    EXPECT_EQ(table->verticalScrollBar()->value(), scrolled);
}

TEST(ProcessViewerView, AnUnreadableProcFileSystemShowsTheUnavailablePanel)
{
    TempTree tree;
    // The path is inside the temporary folder but nothing has been created there, so the first
    // reading fails.
    ProcessViewerView view(nullptr, tree.path(QStringLiteral("missing")));
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.model().isRefreshing(); }));
    EXPECT_EQ(
        shownPage(view), QStringLiteral("Process Viewer unavailable|Corvalent could not read the running processes."));
    // The link makes the same path lead to the real /proc, so the view can recover on a refresh
    // without being built again.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), tree.path(QStringLiteral("missing"))));
    view.findChild<QPushButton *>(QStringLiteral("refresh"))->click();
    // With no table to keep, a refresh goes back to the reading page, unlike a refresh over a
    // listed table.
    EXPECT_EQ(shownPage(view), QStringLiteral("Reading running processes…"));
    ASSERT_TRUE(waitUntil([&] { return !view.model().isRefreshing(); }));
    EXPECT_EQ(shownPage(view), QStringLiteral("table"));
}

TEST(ProcessViewerView, EachColumnShowsItsOwnFigure)
{
    MadeProcTree proc(200000, 1024000);
    // The figures are chosen to come out exactly. CPU is (12600 + 9000) / 86400 = 25.0%. Memory is
    // 3% of 1024000 KiB turned into pages, which is 7680 pages of 4096 bytes. An age of 86400
    // seconds is one day, shown as 1-00:00:00, and user id 1 is expected as "daemon".
    proc.add({ .pid = 4242,
        .executable = QStringLiteral("/usr/bin/made-up"),
        .ageSeconds = 86400,
        .userSeconds = 12600,
        .systemSeconds = 9000,
        .residentPages = qint64(1024000) * 1024 * 3 / 100 / ::sysconf(_SC_PAGESIZE),
        .uids = { 1, 1, 1, 1 } });
    ProcessViewerView view(nullptr, proc.path());
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.model().isRefreshing(); }));
    auto *table = view.findChild<QTreeView *>(QStringLiteral("processTable"));
    ASSERT_EQ(table->model()->rowCount(), 1);
    QStringList row;
    // Compares the texts as painted, not the model's data, which is why the first column yields
    // both the name and the path.
    for (int column = 0; column < table->model()->columnCount(); ++column)
        row << paintedTexts(*table, table->model()->index(0, column)).join(QLatin1Char(' '));
    EXPECT_EQ(
        row, QStringList({ "made-up /usr/bin/made-up", "4242", "daemon", "25.0%", "3.0%", "Sleeping", "1-00:00:00" }));
}

// A process's path comes from whoever named its program: a tooltip that looks like markup still
// reads as its characters.
TEST(ProcessViewerView, TheTooltipOfAProcessNamedWithMarkupReadsAsItsPath)
{
    TempTree tree;
    // The markup is in the folder's name only, so the name column still reads "sleep" while the
    // full path in the tooltip carries it.
    const QString program = tree.makeFolder(QStringLiteral("<b>bold")) + QStringLiteral("/sleep");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcess sleeper;
    sleeper.start(program, { QStringLiteral("600") });
    ASSERT_TRUE(sleeper.waitForStarted());

    // Built after the child has started, so that the first reading can already list it.
    ProcessViewerView view;
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.model().isRefreshing(); }));
    auto *table = view.findChild<QTreeView *>(QStringLiteral("processTable"));
    const int row = rowOfPid(table, sleeper.processId());
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->model()->index(row, 0).data().toString(), QStringLiteral("sleep"));
    EXPECT_EQ(toolTipAsRead(table->model()->index(row, 0).data(Qt::ToolTipRole).toString()), program);
    sleeper.kill();
    sleeper.waitForFinished();
}

namespace {

// Registers the tools and commands before it builds the window, in the same order as the toolbar
// titles the test expects. The constructor checks with EXPECT because ASSERT returns from the
// function, which a constructor does not allow.
struct ProcessViewerWindow : ::testing::Test {
    ProcessViewerWindow()
    {
        CommandPaletteView::registerToolbarButton();
        OperationCenterView::registerToolbarButton();
        ProcessViewerView::registerWithWindow();
        ConnectServerSheet::registerToolbarButton();
        AppCommands::install();
        window = new CorvalentMainWindow;
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    }
    ~ProcessViewerWindow() override
    {
        // The window goes first, while the registrations it was built with still exist; the shared
        // state is cleared afterwards so that nothing carries over to a later test.
        delete window.data();
        MainWindowToolbar::clearTools();
        WindowSheets::clearPresenter(WindowSheet::processViewer);
        MainWindowRegistry::shared().setRegisteredWindow(nullptr);
    }
    // Null when no sheet is presented and also when the presented sheet is of another type, so it
    // serves as the test for an open viewer.
    ProcessViewerView *viewer() const
    {
        return qobject_cast<ProcessViewerView *>(window->content()->sheets().presented());
    }
    // The viewer must be open, as the result of viewer() is used unchecked. Waits until no sheet
    // is presented, so the next way of opening starts from a closed state.
    void closeViewer() const
    {
        viewer()->findChild<QPushButton *>(QStringLiteral("done"))->click();
        EXPECT_TRUE(waitUntil([&] { return window->content()->sheets().presented() == nullptr; }));
    }

    QPointer<CorvalentMainWindow> window;
};

} // namespace

TEST_F(ProcessViewerWindow, ToolbarKeyAndPaletteOpenTheViewer)
{
    MainWindowToolbar *toolbar = window->findChild<MainWindowToolbar *>();
    QStringList titles;
    for (QAction *action : toolbar->toolActions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({ "Command Palette", "Operation Center", "Process Viewer", "Connect to Server" }));
    // Index 2 is the third tool, "Process Viewer" in the list just compared.
    toolbar->toolActions().at(2)->trigger();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isModal());
    closeViewer();

    KeyboardShortcutManager &shortcuts = KeyboardShortcutManager::shared();
    EXPECT_TRUE(shortcuts.isAvailable(ShortcutAction::showProcessViewer));
    shortcuts.perform(ShortcutAction::showProcessViewer);
    ASSERT_NE(viewer(), nullptr);
    // Closes with the close button this time, so both it and the "done" button used by
    // closeViewer() are covered.
    viewer()->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return window->content()->sheets().presented() == nullptr; }));

    window->content()->openCommandPalette();
    ASSERT_NE(window->content()->commandPalette(), nullptr);
    QTest::keyClicks(window->content()->commandPalette()->searchField(), QStringLiteral("processviewer"));
    QTest::keyClick(window->content()->commandPalette()->searchField(), Qt::Key_Return);
    // Opening from the palette is waited for, whereas the toolbar and the shortcut must have the
    // viewer up as soon as their call returns.
    ASSERT_TRUE(waitUntil([&] { return viewer() != nullptr; }));
    closeViewer();
}
