/*
 * Opens a downloaded script and checks that the pane asks exactly once before another program gets
 * it. Two views share one view model, and message boxes are counted across the whole application,
 * so a question from the second view would be noticed. Cancel, Return and Escape must leave
 * nothing opened; only Open Anyway may hand the script to the chosen application, whose recorded
 * calls are then read.
 */
#include "views/pane/FilePaneView.h"

#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include "support/TestApplications.h"
#include "views/pane/PaneViewFixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks at all widgets of the application, not just the pane's children, so a box opened by anyone
// counts. Hidden ones are left out, because a closed box can exist for a while before it is
// deleted.
QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

} // namespace

TEST(RiskyOpenAlert, OneQuestionThenCancelOrOpenAnyway)
{
    TestApplications::install();
    TabsFixture shell;
    const QString script = shell.tree.writeFile(QStringLiteral("work/run.sh"), "echo hello\n");
    // The mark has to be set before the file is opened, since it is part of what makes the script
    // count as risky.
    ASSERT_TRUE(markDownloaded(script));
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("work")), 1));
    QWidget window;
    // The pane and, as in the window, the shared command bar over the same view model.
    auto *pane = new FilePaneView(shell.left(), true, false, false, false, {}, &window, &shell.tabs);
    // Not used again by name. It is here so that a second question, if it asked one, would raise
    // the count of visible boxes to 2.
    auto *commandBar = new FilePaneView(shell.left(), true, true, true, false, {}, &window, &shell.tabs);
    Q_UNUSED(commandBar);
    window.show();

    shell.left().open(FileItem::local(script), TestApplications::viewerID);
    // An assertion that ends the test, because first() on an empty list below would be invalid.
    ASSERT_EQ(visibleBoxes().size(), 1);
    QMessageBox *alert = pane->dialogs()->riskyOpenDialog();
    ASSERT_EQ(visibleBoxes().first(), alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Open potentially risky file?"));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("run.sh may execute code when opened.")));
    QStringList buttons = buttonTitles(alert);
    // Sorted, as the order of the buttons in the box depends on the platform.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList { QStringLiteral("Cancel"), QStringLiteral("Open Anyway") }));

    buttonTitled(alert, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(waitUntil([] { return visibleBoxes().isEmpty(); }));
    EXPECT_FALSE(shell.left().suspiciousFileOpenPrompt());
    EXPECT_FALSE(shell.left().lastOpen());

    // Return and Escape press Cancel too: no key opens the file by mistake.
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        shell.left().open(FileItem::local(script), TestApplications::viewerID);
        ASSERT_EQ(visibleBoxes().size(), 1);
        QTest::keyClick(pane->dialogs()->riskyOpenDialog(), key);
        // The box has to be gone before the next round, which again expects exactly one.
        ASSERT_TRUE(waitUntil([] { return visibleBoxes().isEmpty(); })) << key;
        EXPECT_FALSE(shell.left().suspiciousFileOpenPrompt());
        EXPECT_FALSE(shell.left().lastOpen()) << key;
    }

    shell.left().open(FileItem::local(script), TestApplications::viewerID);
    ASSERT_EQ(visibleBoxes().size(), 1);
    buttonTitled(pane->dialogs()->riskyOpenDialog(), QStringLiteral("Open Anyway"))->click();
    // The launch happens after the click, so the record is polled. A single call also speaks for
    // the three refusals before it: had they started the viewer, there would be more.
    ASSERT_TRUE(waitUntil([] { return TestApplications::recordedCalls(TestApplications::viewerID).size() == 1; }));
    // The script's path is the sole argument, and the editor's empty record below shows that only
    // the requested application was started.
    EXPECT_EQ(TestApplications::recordedCalls(TestApplications::viewerID).first(), QStringList { script });
    EXPECT_TRUE(TestApplications::recordedCalls(TestApplications::editorID).isEmpty());
    EXPECT_TRUE(visibleBoxes().isEmpty());
}
