/*
 * Drives a pane's confirmation dialogs and checks them against the view model and the files on
 * disk. A test sets a selection on the model and starts an operation; the model then holds an
 * optional prompt, which the view's dialogs() object shows as a QMessageBox. Pressing a button or
 * key answers through the model, which clears the prompt and goes on with the operation or drops
 * it. Prompts that need a look at the disk first are waited for with waitUntil, while the plain
 * confirmations are expected at once. One test leaves the panes aside and opens AlertBox directly
 * on a bare widget.
 */
#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include "views/pane/FilePaneView.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/panels/AlertBox.h"

#include "views/pane/PaneViewFixture.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two panes over a temporary tree, with the same name a.txt on both sides so that copying it from
// left to right conflicts. The contents differ, "new" on the left and "old" on the right, so
// reading right/a.txt later tells which copy won.
struct DialogFixture : TabsFixture {
    DialogFixture()
    {
        tree.writeFile(QStringLiteral("left/a.txt"), "new");
        tree.writeFile(QStringLiteral("right/a.txt"), "old");
        // Thirty files make left/big large enough to raise the safety question when the folder is
        // moved or trashed; with far fewer, the safety tests could wait for a dialog that never
        // comes.
        for (int index = 0; index < 30; ++index)
            tree.writeFile(QStringLiteral("left/big/file%1").arg(index), "x");
        // The last argument is the number of rows to expect: a.txt and the folder big make 2 on
        // the left, however many files big holds.
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("left")), 2));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("right")), 1));
        leftView = std::make_unique<FilePaneView>(
            left(), true, false, false, true, [] {}, nullptr, &tabs);
        rightView = std::make_unique<FilePaneView>(
            right(), false, false, false, true, [] {}, nullptr, &tabs);
        leftView->show();
    }
    QUrl leftItem(const QString &name) const { return fileURL(tree.path(QStringLiteral("left/") + name)); }
    PaneConfirmationDialogs &dialogs() const { return *leftView->dialogs(); }

    // The views work on the models and tabs of the TabsFixture base. As members of the derived
    // struct they are destroyed before that base, so they don't outlive what they show.
    std::unique_ptr<FilePaneView> leftView;
    std::unique_ptr<FilePaneView> rightView;
};

// Reads a label of a message box by the object name that Qt gives it internally. A missing label
// yields an empty string, so a comparison with real text fails as an ordinary expectation instead
// of crashing on a null pointer.
QString labelText(const QMessageBox *box, const char *name)
{
    const auto *label = box->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

TEST(PaneDialogs, DuplicatesDialogOffersThePoliciesAndEscapeCancels)
{
    DialogFixture shell;
    shell.left().setSelection({ shell.leftItem(QStringLiteral("a.txt")) });
    shell.tab().copyAcross(shell.left());
    // The conflict is found only after the copy has started, so the prompt has to be waited for.
    // Once the model has it, the dialog is expected to be there without a further wait.
    ASSERT_TRUE(waitUntil([&] { return shell.left().conflictPrompt().has_value(); }));
    QMessageBox *box = shell.dialogs().conflictDialog();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Duplicates found — choose what to do"));
    EXPECT_EQ(labelText(box, "qt_msgbox_informativelabel"), shell.left().conflictPrompt()->message());
    const QStringList titles = buttonTitles(box);
    // Compared as sets because QMessageBox arranges its buttons by role and platform, not in the
    // order they were added.
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()),
        (QSet<QString> { "Replace existing files", "Keep both (rename new copies)", "Skip duplicates", "Cancel" }));
    EXPECT_EQ(box->buttonRole(buttonTitled(box, "Replace existing files")), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(buttonTitled(box, "Cancel")), QMessageBox::RejectRole);
    // The other pane shows the same view model's prompts only once: it has its own view model.
    EXPECT_FALSE(shell.rightView->dialogs()->conflictDialog());

    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(shell.left().conflictPrompt());
    EXPECT_FALSE(shell.dialogs().conflictDialog());
    // Cancel must leave the target folder as it was: one entry, so no renamed copy, and still the
    // old content.
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("right"))), QStringList { "a.txt" });
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/a.txt")), "old");
}

TEST(PaneDialogs, SkipAndReplaceContinueTheCopy)
{
    // Each row pairs the button to press with the content right/a.txt must have afterwards:
    // skipping keeps "old", replacing brings in "new" from the left.
    const struct {
        const char *button;
        QByteArray expected;
    } cases[] = { { "Skip duplicates", "old" }, { "Replace existing files", "new" } };
    for (const auto &c : cases) {
        // A fresh fixture for each case, since replacing changes the file that the other case
        // starts from.
        DialogFixture shell;
        // Empty until the copy reports back, which keeps "not finished yet" apart from "finished
        // with false". The file may be read only after that, or the check could run ahead of the
        // copy.
        std::optional<bool> done;
        shell.left().setSelection({ shell.leftItem(QStringLiteral("a.txt")) });
        shell.left().copySelectionTo(fileURL(shell.tree.path(QStringLiteral("right"))), [&](bool ok) { done = ok; });
        ASSERT_TRUE(waitUntil([&] { return shell.dialogs().conflictDialog() != nullptr; }));
        QMessageBox *box = shell.dialogs().conflictDialog();
        buttonTitled(box, QString::fromLatin1(c.button))->click();
        ASSERT_TRUE(waitUntil([&] { return done.has_value(); })) << c.button;
        EXPECT_EQ(shell.tree.read(QStringLiteral("right/a.txt")), c.expected) << c.button;
        // Neither policy may leave a renamed copy beside the original.
        EXPECT_FALSE(shell.tree.exists(QStringLiteral("right/a 2.txt"))) << c.button;
    }
}

TEST(PaneDialogs, SafetyDialogTitlesFollowTheKind)
{
    // A large move: "Review large folder move"; Cancel moves nothing.
    {
        DialogFixture shell;
        shell.left().setSelection({ shell.leftItem(QStringLiteral("big")) });
        shell.tab().moveAcross(shell.left());
        ASSERT_TRUE(waitUntil([&] { return shell.dialogs().safetyDialog() != nullptr; }));
        QMessageBox *box = shell.dialogs().safetyDialog();
        EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Review large folder move"));
        // Compared with the live prompt, so it must run before Cancel is clicked: the click clears
        // the prompt, and there would be no message left to read.
        EXPECT_EQ(labelText(box, "qt_msgbox_informativelabel"), shell.left().operationSafetyPrompt()->message());
        EXPECT_TRUE(buttonTitled(box, QStringLiteral("Move items")));
        buttonTitled(box, QStringLiteral("Cancel"))->click();
        EXPECT_FALSE(shell.left().operationSafetyPrompt());
        EXPECT_TRUE(shell.tree.exists(QStringLiteral("left/big/file0")));
    }
    // Delete, then the Trash check: "Review before moving to Trash"; Escape trashes nothing.
    {
        DialogFixture shell;
        shell.left().setSelection({ shell.leftItem(QStringLiteral("big")) });
        shell.left().deleteSelection();
        // The delete confirmation opens within deleteSelection(), so it is read without waiting.
        // The safety dialog comes second, after Move to Trash is clicked, and does need the wait.
        QMessageBox *confirm = shell.dialogs().deleteDialog();
        ASSERT_TRUE(confirm);
        buttonTitled(confirm, QStringLiteral("Move to Trash"))->click();
        ASSERT_TRUE(waitUntil([&] { return shell.dialogs().safetyDialog() != nullptr; }));
        QMessageBox *box = shell.dialogs().safetyDialog();
        EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Review before moving to Trash"));
        // The button has the same title as the one in the first dialog, so it is looked up in this
        // box and not by title alone.
        EXPECT_TRUE(buttonTitled(box, QStringLiteral("Move to Trash")));
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(shell.left().operationSafetyPrompt());
        EXPECT_TRUE(shell.tree.exists(QStringLiteral("left/big/file0")));
    }
}

TEST(PaneDialogs, DeleteDialogShowsNamesAsPlainTextAndCancelDeletesNothing)
{
    DialogFixture shell;
    // A legal file name that looks like HTML. It has opening tags only, because a closing tag
    // would need a slash, which separates folders in a path.
    shell.tree.writeFile(QStringLiteral("left/<b>x<i>y"), "");
    shell.left().reload();
    // The new file makes three rows with a.txt and big. Selecting it before the reload has listed
    // it would name an item the pane doesn't have yet.
    ASSERT_TRUE(waitUntil([&] { return shell.left().items().size() == 3; }));
    shell.left().setSelection({ shell.leftItem(QStringLiteral("<b>x<i>y")) });
    shell.left().deleteSelection();
    QMessageBox *box = shell.dialogs().deleteDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Move selected items to Trash?"));
    EXPECT_EQ(box->buttonRole(buttonTitled(box, QStringLiteral("Move to Trash"))), QMessageBox::DestructiveRole);
    // Under Qt's default AutoText a label may take such a name for rich text and swallow the tags,
    // showing "xy" for "<b>x<i>y". The user would then confirm a name that isn't the file's, so no
    // label in the box may leave the format to Qt.
    for (const QLabel *label : box->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_TRUE(labelText(box, "qt_msgbox_informativelabel").contains(QStringLiteral("• <b>x<i>y")));

    // Closing the window counts as Cancel.
    box->close();
    EXPECT_FALSE(shell.left().deleteConfirmation());
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("left/<b>x<i>y")));
}

TEST(PaneDialogs, ErrorAlertFollowsTheMessageAndOnlyContentPanesShowIt)
{
    DialogFixture shell;
    // A second view on the same model. Built with its third flag set, it has no dialogs object at
    // all, which keeps one message from opening two alerts.
    FilePaneView sharedBar(
        shell.left(), false, true, true, false, [] {}, nullptr, &shell.tabs);
    EXPECT_FALSE(sharedBar.dialogs());

    shell.left().setErrorMessage(QStringLiteral("Cannot <i>copy</i>"));
    QMessageBox *box = shell.dialogs().errorDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Error"));
    EXPECT_EQ(labelText(box, "qt_msgbox_informativelabel"), QStringLiteral("Cannot <i>copy</i>"));
    // A newer message replaces the text of the open alert.
    shell.left().setErrorMessage(QStringLiteral("Second"));
    // The same pointer means that the open alert was updated in place; a second box on top would
    // leave the user two to close.
    EXPECT_EQ(shell.dialogs().errorDialog(), box);
    EXPECT_EQ(labelText(box, "qt_msgbox_informativelabel"), QStringLiteral("Second"));
    buttonTitled(box, QStringLiteral("OK"))->click();
    // Dismissal has to reach the model too. A message left there would keep the pane in its error
    // state with no alert to show for it.
    EXPECT_FALSE(shell.left().errorMessage());
    EXPECT_FALSE(shell.dialogs().errorDialog());

    // The model clearing the message closes the alert without anything else happening.
    shell.left().setErrorMessage(QStringLiteral("Third"));
    // A QPointer, because clearing the message may delete the box: it then turns null, where a
    // plain pointer would dangle. The check below accepts either outcome, deleted or merely
    // hidden.
    QPointer<QMessageBox> third = shell.dialogs().errorDialog();
    ASSERT_TRUE(third);
    shell.left().setErrorMessage(std::nullopt);
    EXPECT_TRUE(!third || !third->isVisible());
}

// /dev/shm is tmpfs, which Secure Delete refuses: the refusal is the dialog's message, and the
// confirmed items reach the model even when the selection changed meanwhile.
TEST(PaneDialogs, SecureDeleteShowsTheRefusalOrConfirmsTheItemsItWasOpenedFor)
{
    DialogFixture shell;
    // A separate tree on the tmpfs mount, since the fixture's own tree need not lie on a volume
    // that is refused.
    TempTree shm(QStringLiteral("/dev/shm"));
    const QString secret = shm.writeFile(QStringLiteral("secret.txt"), "secret");
    ASSERT_TRUE(showFolder(shell.left(), shm.path(), 1));

    shell.left().setSelection({ fileURL(secret) });
    shell.left().beginSecureDeleteSelection();
    ASSERT_TRUE(waitUntil([&] { return shell.dialogs().secureDeleteDialog() != nullptr; }));
    QMessageBox *refusal = shell.dialogs().secureDeleteDialog();
    EXPECT_EQ(labelText(refusal, "qt_msgbox_label"), QStringLiteral("Secure Delete unavailable"));
    EXPECT_TRUE(labelText(refusal, "qt_msgbox_informativelabel")
                    .startsWith(QStringLiteral("Secure Delete is not offered on TMPFS volumes.")));
    const QStringList refusalButtons = buttonTitles(refusal);
    EXPECT_EQ(
        QSet<QString>(refusalButtons.begin(), refusalButtons.end()), (QSet<QString> { "Use Secure Vault", "Cancel" }));
    buttonTitled(refusal, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(shell.left().secureDeleteRequest());

    // The request is set by hand because starting from the selection on this volume gives the
    // refusal. With nullopt as its last field, the dialog takes its confirming form instead.
    shell.left().setSecureDeleteRequest(SecureDeleteRequest { QUuid::createUuid(), { fileURL(secret) }, std::nullopt });
    QMessageBox *confirm = shell.dialogs().secureDeleteDialog();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(labelText(confirm, "qt_msgbox_informativelabel"),
        QStringLiteral("This overwrites the selected data with random data and zeros, then removes it permanently. It "
                       "bypasses Trash and cannot be undone."));
    EXPECT_EQ(
        confirm->buttonRole(buttonTitled(confirm, QStringLiteral("Secure Delete"))), QMessageBox::DestructiveRole);
    // Emptied while the dialog is open. If the model went by the selection now, it would have
    // nothing to work on and the refusal awaited below would not appear.
    shell.left().setSelection({});
    buttonTitled(confirm, QStringLiteral("Secure Delete"))->click();
    EXPECT_FALSE(shell.left().secureDeleteRequest());
    ASSERT_TRUE(waitUntil([&] { return shell.left().errorMessage().has_value(); }));
    EXPECT_TRUE(shell.left().errorMessage()->startsWith(QStringLiteral("Secure Delete is not offered on TMPFS")));
    // The file was confirmed for deletion but refused by the volume check, so its content must be
    // untouched.
    EXPECT_EQ(shm.read(QStringLiteral("secret.txt")), "secret");
}

// Qt wraps a message to the width of the title and buttons: "Error" and "OK" gave a column of
// about 150 pixels, a few words to a line. The message takes its one-line width, up to a limit.
TEST(PaneDialogs, AMessageWrapsAtAReadableWidth)
{
    DialogFixture shell;
    const QString message = QStringLiteral(
        "The item “report.txt” could not be copied because the destination disk is full. Free some space and try "
        "again.");
    shell.left().setErrorMessage(message);
    QMessageBox *box = shell.dialogs().errorDialog();
    ASSERT_TRUE(box);
    // The width is meaningful only once the box has been shown and laid out.
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(label);
    const int oneLine = label->fontMetrics().horizontalAdvance(message);
    // The smaller of the two bounds applies: text whose single line is wider than readableWidth
    // must get at least readableWidth, and text that fits within it must get its full line without
    // wrapping.
    EXPECT_GE(label->width(), std::min(oneLine, AlertBox::readableWidth))
        << "the message is " << label->width() << " pixels wide";
    // A short message keeps its own width.
    shell.left().setErrorMessage(QStringLiteral("Disk full."));
    // The label pointer is still good because the open alert is reused. Its minimum width must
    // come down again, or the short text would keep the room made for the long one.
    EXPECT_LT(label->minimumWidth(), AlertBox::readableWidth);
}

// The command bar's Uninstall, reached by selecting applications, asks before they go to the
// Trash; only the content pane asks, never the shared command bar on the same view model.
TEST(AlertBox, ReturnAndEscapePressTheButtonsTheKeysName)
{
    // The order matters: the key settings and the expected answers below are positions in this
    // list, so 0 is Replace, 1 is Keep Both and 2 is Stop.
    const QList<AlertBox::Button> buttons { { QStringLiteral("Replace"), QMessageBox::DestructiveRole },
        { QStringLiteral("Keep Both"), QMessageBox::AcceptRole }, { QStringLiteral("Stop"), QMessageBox::RejectRole } };
    // With no keys given, Return presses the first button, 0. A defaultButton of 1 moves Return to
    // Keep Both, and an escapeButton of 0 makes Escape press Replace even though Stop has the
    // reject role.
    const struct {
        AlertBox::Keys keys;
        Qt::Key key;
        int answered;
    } cases[] = {
        { {}, Qt::Key_Return, 0 },
        { { .defaultButton = 1, .escapeButton = std::nullopt }, Qt::Key_Return, 1 },
        { {}, Qt::Key_Escape, 2 }, // Qt's choice: the reject role
        { { .defaultButton = 1, .escapeButton = 0 }, Qt::Key_Escape, 0 },
    };
    for (const auto &c : cases) {
        QWidget host;
        host.show();
        QMessageBox *box
            = AlertBox::open(&host, QStringLiteral("Replace?"), QStringLiteral("It exists."), buttons, c.keys);
        std::optional<int> answer;
        // The answer is taken inside the finished signal, while the box is sure to exist; after
        // closing, it may be deleted.
        QObject::connect(box, &QMessageBox::finished, box, [&answer, box] { answer = AlertBox::answer(box); });
        QTest::keyClick(box, c.key);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.answered) << "key " << c.key << ", default " << c.keys.defaultButton;
    }
}

TEST(PaneDialogs, UninstallAsksBeforeAppsGoToTheTrash)
{
    TabsFixture shell;
    // The two applications spell their suffix with different capitals, and both must count as
    // applications. The text file is there to spoil a mixed selection.
    for (const char *name : { "Editor.AppImage", "Player.appimage", "notes.txt" })
        shell.tree.writeFile(QStringLiteral("apps/") + QLatin1String(name), "app");
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("apps")), 3));
    // The two views differ only in their third flag, and the one that has it set gets no dialogs
    // object.
    FilePaneView pane(
        shell.left(), true, true, false, false, [] {}, nullptr, &shell.tabs);
    FilePaneView sharedBar(
        shell.left(), true, true, true, false, [] {}, nullptr, &shell.tabs);
    pane.show();
    const auto app = [&](const char *name) { return fileURL(shell.tree.path(QStringLiteral("apps/") + name)); };
    // The home Trash of the freedesktop standard. XDG_DATA_HOME must be set in the test's
    // environment, or the path would start at the root and the wait for the trashed file would
    // time out.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");

    // Shown only for a selection of applications alone.
    CommandButton *uninstall = pane.commandBar()->uninstallButton();
    shell.left().setSelection({ app("Editor.AppImage"), app("notes.txt") });
    EXPECT_TRUE(uninstall->isHidden());
    shell.left().setSelection({ app("Editor.AppImage"), app("Player.appimage") });
    EXPECT_FALSE(uninstall->isHidden());

    // Two: counted, and Cancel leaves both where they are.
    uninstall->click();
    QMessageBox *box = pane.dialogs()->appUninstallDialog();
    ASSERT_TRUE(box);
    EXPECT_FALSE(sharedBar.dialogs());
    EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Uninstall 2 apps?"));
    EXPECT_EQ(box->buttonRole(buttonTitled(box, QStringLiteral("Move Apps to Trash"))), QMessageBox::DestructiveRole);
    buttonTitled(box, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(shell.left().appUninstallConfirmation());
    EXPECT_FALSE(pane.dialogs()->appUninstallDialog());
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("apps"))).size(), 3);

    // One: named, and confirmed it goes to the Trash.
    shell.left().setSelection({ app("Editor.AppImage") });
    uninstall->click();
    // Fetched again, because the alert for two applications is gone and the old pointer must not
    // be used.
    box = pane.dialogs()->appUninstallDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(labelText(box, "qt_msgbox_label"), QStringLiteral("Uninstall Editor.AppImage?"));
    EXPECT_TRUE(labelText(box, "qt_msgbox_informativelabel").contains(QStringLiteral("Editor.AppImage")));
    buttonTitled(box, QStringLiteral("Move App to Trash"))->click();
    // The move to the Trash runs on after the click, so the folder is listed only once the file
    // has arrived.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(trash + QStringLiteral("/Editor.AppImage")); }));
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("apps"))), (QStringList { "Player.appimage", "notes.txt" }));

    // Escape dismisses without a word (once the Trash has finished and the pane relisted).
    ASSERT_TRUE(waitUntil([&] { return !ProgressCenter::shared().isRunning() && shell.left().items().size() == 2; }));
    shell.left().setSelection({ app("Player.appimage") });
    // Asks through the model without the button, to show that the dialog follows the model's state
    // and not the click.
    shell.left().requestAppUninstall();
    ASSERT_TRUE(pane.dialogs()->appUninstallDialog());
    QTest::keyClick(pane.dialogs()->appUninstallDialog(), Qt::Key_Escape);
    EXPECT_FALSE(shell.left().appUninstallConfirmation());
    EXPECT_TRUE(QFile::exists(shell.tree.path(QStringLiteral("apps/Player.appimage"))));
}
