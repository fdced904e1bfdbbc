/*
 * Drives a vault window the way a user does, by typing, clicking and pressing keys, and checks
 * what its widgets and the manager behind it report. The fixture puts a view over a manager and
 * collects the folders the manager asks to open in a list. Where a step runs in the background, a
 * test clears the manager's messages, acts, waits until the manager is idle with a message, and
 * only then checks. Tests that need real vaults keep their body in a fixture method, which is
 * passed to runAsVaultUser(). The last two tests use the password sheet alone, with a list that
 * records what it hands over.
 */
#include "vault/SecureVaultView.h"

#include "vault/SecureVaultManager.h"
#include "vault/VaultCreateForm.h"
#include "vault/VaultListSection.h"
#include "vault/VaultPasswordSheet.h"
#include "vault/VaultRow.h"
#include "vault/VaultViewParts.h"

#include "support/FileDialogDriver.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"
#include "vault/VaultTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The whole text must match, ellipsis included: "Unlock" does not find a button that reads
// "Unlock…". The result is null when no button has the title.
QPushButton *rowButton(const VaultRow *row, const QString &title)
{
    for (QPushButton *button : row->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Keeps the order of the row's buttons, so comparing the result with a list also catches a surplus
// or misplaced button.
QStringList rowButtonTitles(const VaultRow *row)
{
    QStringList titles;
    for (const QPushButton *button : row->buttons())
        titles.append(button->text());
    return titles;
}

QAction *menuAction(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Looks the label up by object name among all descendants. An empty result can mean an empty label
// or none at all.
QString titledText(const QWidget *widget)
{
    const auto *label = widget->findChild<QLabel *>(QStringLiteral("titledText"));
    return label ? label->text() : QString();
}

// Types `text` into `field` key by key, as a user does.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // Nothing is cleared first, so the keys add to text the field already holds.
    QTest::keyClicks(field, text);
}

// A vault window over a real manager whose unlocked folders are recorded instead of shown in a pane.
class VaultWindowTest : public ::testing::Test {
protected:
    // The view goes before the fixture's members do, so the manager it was built on still exists
    // at that moment. Deleting a null view, when a test never called open(), does nothing.
    void TearDown() override { delete view; }

    // Made on first use, so a test's body run as another user gets a folder of that user's.
    TempTree &tree()
    {
        if (!m_tree)
            m_tree = std::make_unique<TempTree>();
        return *m_tree;
    }

    // Replaces the window but keeps the manager, so messages survive while the form is built anew.
    // Pointers and references taken from the old view, such as those from form() or firstRow(),
    // must not be used afterwards.
    void open()
    {
        delete view;
        view = new SecureVaultView(manager);
        view->show();
    }
    VaultCreateForm &form() const { return *view->createForm(); }
    // Asks the list again on each call, so a waiting condition sees the present row and not one
    // kept from before a change. Null when the list is empty.
    VaultRow *firstRow() const
    {
        const QList<VaultRow *> rows = view->list()->rows();
        return rows.isEmpty() ? nullptr : rows.first();
    }
    // Being idle is not enough, since the manager is also idle before a task starts; the message
    // shows that one has ended. A message left from an earlier step would make this true at once,
    // which is why messages are cleared before the action that is waited for.
    bool idleWithMessage() const
    {
        return !manager.isWorking() && !(manager.errorMessage().isEmpty() && manager.successMessage().isEmpty());
    }
    // Types the password twice in the form and presses Create; true once the manager is done.
    bool createThroughForm(const QString &name, const QString &password, bool inKeyring)
    {
        manager.clearMessages();
        form().setDirectory(tree().path());
        // A fresh form already holds "Private Vault", and typed keys would be added to it.
        form().nameField()->clear();
        typeInto(form().nameField(), name);
        typeInto(form().passwordField(), password);
        typeInto(form().confirmationField(), password);
        form().keyringToggle()->setChecked(inKeyring);
        // A password that breaks the form's rules, such as one of seven characters, ends here
        // without a press and without a 30 second wait.
        if (!form().createButton()->isEnabled())
            return false;
        form().createButton()->click();
        // An error message ends the wait too, so true means finished, not created. Callers check
        // errorMessage() next.
        return waitUntil([&] { return idleWithMessage(); }, 30000);
    }

    // The bodies of the tests that run as another user.
    void walkThroughAPasswordVault();
    void createWhileWatchingTheButton();
    void unlockFromTheKeyring();

    std::unique_ptr<TempTree> m_tree;
    // Folders passed to the manager's callback, in order and with repeats. Declared before the
    // manager, so it is destroyed after it and the callback has a list to write to for as long as
    // the manager lives.
    QStringList opened;
    SecureVaultManager manager { [this](const QString &folder) { opened.append(folder); } };
    // Owned by the fixture through a plain pointer, and deleted in open() and TearDown().
    SecureVaultView *view = nullptr;
};

} // namespace

TEST_F(VaultWindowTest, AFreshFormStartsFromItsFirstValuesAndRequiresMatchingPasswordsOfEightCharacters)
{
    open();
    EXPECT_EQ(form().nameField()->text(), QStringLiteral("Private Vault"));
    EXPECT_EQ(form().directory(), QDir::homePath());
    EXPECT_EQ(form().locationLabel()->fullText(), QDir::homePath());
    EXPECT_TRUE(form().keyringToggle()->isChecked());
    EXPECT_EQ(form().passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form().confirmationField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form().createButton()->isEnabled());

    // Eight of these are 16 UTF-16 units, while the composed form in the last case is 8. That case
    // expects the two to count as equal, so the passwords cannot be compared unit by unit.
    const QString accent = QStringLiteral("e\u0301"); // é as a letter and a combining accent
    // The emoji cases fix what counts as a character: each emoji takes two UTF-16 units, so seven
    // of them make 14 units and must still be refused, while eight are enough. Spaces count like
    // other characters and are not trimmed.
    const struct {
        const char *what;
        QString password;
        QString confirmation;
        bool enabled;
    } cases[] = {
        { "seven characters", QStringLiteral("1234567"), QStringLiteral("1234567"), false },
        { "eight characters", QStringLiteral("12345678"), QStringLiteral("12345678"), true },
        { "different texts", QStringLiteral("12345678"), QStringLiteral("12345679"), false },
        { "eight spaces", QStringLiteral("        "), QStringLiteral("        "), true },
        { "eight emoji", QStringLiteral("😀").repeated(8), QStringLiteral("😀").repeated(8), true },
        { "seven emoji", QStringLiteral("😀").repeated(7), QStringLiteral("😀").repeated(7), false },
        { "eight accented letters, composed and not", accent.repeated(8),
            accent.normalized(QString::NormalizationForm_C).repeated(8), true },
    };
    // setText() replaces both fields, so no case inherits text from the one before.
    for (const auto &each : cases) {
        form().passwordField()->setText(each.password);
        form().confirmationField()->setText(each.confirmation);
        EXPECT_EQ(form().createButton()->isEnabled(), each.enabled) << each.what;
    }

    // Return in a field presses nothing: no button of the window is its default.
    form().passwordField()->setText(QStringLiteral("12345678"));
    form().confirmationField()->setText(QStringLiteral("12345678"));
    form().confirmationField()->setFocus();
    // Both passwords are valid here and Create is enabled, so a default button would be pressed by
    // this key. A press empties the password fields, which is why the unchanged confirmation text
    // shows that none happened.
    QTest::keyClick(form().confirmationField(), Qt::Key_Return);
    EXPECT_EQ(form().confirmationField()->text(), QStringLiteral("12345678"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(manager.errorMessage(), QString());

    // A name the manager refuses: the request still empties both fields, the refusal shows below the list.
    form().nameField()->setText(QStringLiteral("   "));
    // The refusal comes during the click itself, so the checks follow without a wait.
    form().createButton()->click();
    EXPECT_EQ(form().passwordField()->text(), QString());
    EXPECT_EQ(form().confirmationField()->text(), QString());
    EXPECT_EQ(view->list()->errorLabel()->text(), QStringLiteral("Enter a name for the vault."));
    EXPECT_TRUE(view->list()->errorLabel()->isVisibleTo(view));
    // Unlike the passwords, the refused name stays in its field.
    EXPECT_EQ(form().nameField()->text(), QStringLiteral("   "));

    // A window opened again starts from the first values; the manager's message stays.
    form().keyringToggle()->setChecked(false);
    form().setDirectory(tree().path());
    // By now the name is blank, the keyring box is off and the folder is the test's own, so a form
    // that carried over any of these would fail the checks below.
    open();
    EXPECT_EQ(form().nameField()->text(), QStringLiteral("Private Vault"));
    EXPECT_EQ(form().directory(), QDir::homePath());
    EXPECT_TRUE(form().keyringToggle()->isChecked());
    EXPECT_EQ(view->list()->errorLabel()->text(), QStringLiteral("Enter a name for the vault."));
}

TEST_F(VaultWindowTest, ChooseLocationTakesTheFolderPickedInTheDialogAndCancelKeepsIt)
{
    using namespace FileDialogDriver;
    open();
    const QString safe = tree().makeFolder(QStringLiteral("Safe"));
    const QString place = tree().makeFolder(QStringLiteral("Safe/Place"));
    const QString other = tree().makeFolder(QStringLiteral("Other"));
    form().setDirectory(safe);

    form().chooseButton()->click();
    QFileDialog *dialog = waitForDialog(view);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose vault location"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Choose Location"));
    EXPECT_EQ(dialog->directory().absolutePath(), safe);
    // An entry is selected before Cancel, so there is a choice that could wrongly be taken over.
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("Place")));
    cancelButton(*dialog)->click();
    EXPECT_EQ(form().directory(), safe);
    EXPECT_EQ(form().locationLabel()->fullText(), safe);

    // A typed path with "." and ".." in it is shown cleaned.
    form().chooseButton()->click();
    dialog = waitForDialog(view);
    ASSERT_TRUE(dialog);
    // "." drops out and "Place/.." cancels itself, which leaves Safe/Place, the same folder as
    // `place`.
    typeAndReturn(*dialog, tree().path(QStringLiteral("Safe/./Place/../Place")));
    EXPECT_EQ(form().directory(), place);
    EXPECT_EQ(form().locationLabel()->fullText(), place);

    form().chooseButton()->click();
    dialog = waitForDialog(view);
    ASSERT_TRUE(dialog);
    // The dialog starts in the folder accepted last, not in the one the form began with.
    EXPECT_EQ(dialog->directory().absolutePath(), place);
    // Two steps up, from Place to Safe and from Safe to the top of the tree, where Other lies.
    goUp(*dialog);
    goUp(*dialog);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("Other")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(form().directory(), other);
    EXPECT_EQ(form().locationLabel()->fullText(), other);
}

TEST_F(VaultWindowTest, NoVaultsShowTheEmptyStateWithTheMessagesBelowIt)
{
    open();
    EXPECT_TRUE(view->list()->rows().isEmpty());
    EXPECT_TRUE(view->list()->emptyState()->isVisibleTo(view));
    EXPECT_FALSE(view->list()->errorLabel()->isVisibleTo(view));
    EXPECT_FALSE(view->list()->successLabel()->isVisibleTo(view));
    // Calls the manager directly, because the form would not enable Create for a password of five
    // characters. The refusal is visible as soon as the call returns.
    manager.createVault(QStringLiteral("x"), tree().path(), QStringLiteral("short"), false);
    EXPECT_TRUE(view->list()->errorLabel()->isVisibleTo(view));
    EXPECT_EQ(view->list()->errorLabel()->text(), QStringLiteral("Use a password with at least 8 characters."));
    EXPECT_TRUE(view->list()->emptyState()->isVisibleTo(view));
}

TEST_F(VaultWindowTest, APasswordVaultIsCreatedUnlockedThroughTheSheetOpenedLockedAndRemoved)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] { walkThroughAPasswordVault(); });
}

// One vault goes through every stage, and each step starts from the state the last one left:
// created, cancelled, refused for a wrong password, unlocked, unmounted and mounted from outside,
// locked, and at last removed. Moving a step means checking what the following ones expect.
void VaultWindowTest::walkThroughAPasswordVault()
{
    open();
    const QString password = QStringLiteral("window password");
    // The spaces around the name must be gone from both the row's name and the folder, which
    // becomes Photos.vault.
    ASSERT_TRUE(createThroughForm(QStringLiteral("  Photos  "), password, false));
    EXPECT_EQ(manager.errorMessage(), QString());
    EXPECT_EQ(
        view->list()->successLabel()->text(), QStringLiteral("Encrypted vault created at %1.").arg(tree().path()));
    EXPECT_EQ(form().passwordField()->text(), QString());
    EXPECT_EQ(form().confirmationField()->text(), QString());
    // The row is waited for on its own, as the success message does not promise that the list
    // already shows it.
    ASSERT_TRUE(waitUntil([&] { return firstRow() != nullptr; }));
    EXPECT_FALSE(view->list()->emptyState()->isVisibleTo(view));
    VaultRow *row = firstRow();
    EXPECT_EQ(row->state(), VaultRow::State::lockedWithPassword);
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("vaultName"))->text(), QStringLiteral("Photos"));
    EXPECT_EQ(row->findChild<VaultPathLabel *>(QStringLiteral("vaultPath"))->fullText(),
        tree().path(QStringLiteral("Photos.vault")));
    EXPECT_EQ(row->statusText(), QStringLiteral("Locked · Password required"));
    EXPECT_EQ(rowButtonTitles(row), QStringList { QStringLiteral("Unlock…") });

    // The sheet: Cancel unlocks nothing, even with the right password typed, and a new sheet starts empty.
    rowButton(row, QStringLiteral("Unlock…"))->click();
    VaultPasswordSheet *sheet = view->passwordSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titledText(sheet), QStringLiteral("Unlock Photos"));
    typeInto(sheet->passwordField(), password);
    // Cleared before Cancel, so the empty messages checked below show that Cancel caused none.
    manager.clearMessages();
    sheet->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->passwordSheet(); }));
    // An unlock started by mistake would run in the background, so such work gets time to settle
    // before the checks that nothing came of it.
    settleDetachedWork();
    EXPECT_FALSE(manager.isWorking());
    EXPECT_EQ(manager.errorMessage(), QString());
    EXPECT_EQ(manager.successMessage(), QString());
    EXPECT_TRUE(vaultMountPoints().isEmpty());
    EXPECT_EQ(opened, QStringList());
    EXPECT_EQ(firstRow()->state(), VaultRow::State::lockedWithPassword);

    // A wrong password: the sheet closes at once and gocryptfs's own text shows under the list.
    rowButton(firstRow(), QStringLiteral("Unlock…"))->click();
    ASSERT_TRUE(view->passwordSheet());
    EXPECT_EQ(view->passwordSheet()->passwordField()->text(), QString());
    typeInto(view->passwordSheet()->passwordField(), QStringLiteral("wrong password"));
    // Without this a message already present would end the wait below before the unlock had been
    // tried.
    manager.clearMessages();
    view->passwordSheet()->unlockButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->passwordSheet(); }));
    ASSERT_TRUE(waitUntil([&] { return idleWithMessage(); }, 30000));
    // Only the end is compared, since the tool may write other text before it.
    EXPECT_TRUE(view->list()->errorLabel()->text().endsWith(QStringLiteral("Password incorrect.")))
        << view->list()->errorLabel()->text().toStdString();
    EXPECT_EQ(firstRow()->state(), VaultRow::State::lockedWithPassword);

    // Return in the field presses Unlock, the sheet's default.
    rowButton(firstRow(), QStringLiteral("Unlock…"))->click();
    typeInto(view->passwordSheet()->passwordField(), password);
    manager.clearMessages();
    QTest::keyClick(view->passwordSheet()->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return idleWithMessage(); }, 30000));
    EXPECT_EQ(view->list()->successLabel()->text(), QStringLiteral("Photos is unlocked."));
    // The row's state may change after the message arrives. The null check keeps the wait going if
    // the list has no row at that moment.
    ASSERT_TRUE(waitUntil([&] { return firstRow() && firstRow()->state() == VaultRow::State::unlocked; }));
    const std::optional<QString> mountPoint = manager.mountedPath(firstRow()->record());
    ASSERT_TRUE(mountPoint);
    EXPECT_EQ(firstRow()->statusText(), QStringLiteral("Unlocked at %1").arg(*mountPoint));
    EXPECT_EQ(rowButtonTitles(firstRow()), (QStringList { QStringLiteral("Open"), QStringLiteral("Lock") }));
    // Unlocking opens the folder by itself, once; the Open button then adds the same path a second
    // time.
    EXPECT_EQ(opened, QStringList { *mountPoint });
    rowButton(firstRow(), QStringLiteral("Open"))->click();
    EXPECT_EQ(opened, (QStringList { *mountPoint, *mountPoint }));
    EXPECT_TRUE(view->isVisible());

    // Removing an unlocked vault is refused, and the question closes.
    menuAction(firstRow()->menu(), QStringLiteral("Remove from Corvalent…"))->trigger();
    QMessageBox *question = view->removalQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Remove this vault from Corvalent?"));
    QAbstractButton *remove = nullptr;
    // The button has a custom text, so it is found by that text and not by a standard button code.
    for (QAbstractButton *button : question->buttons()) {
        if (button->text() == QStringLiteral("Remove from Corvalent"))
            remove = button;
    }
    ASSERT_TRUE(remove);
    EXPECT_EQ(question->buttonRole(remove), QMessageBox::DestructiveRole);
    remove->click();
    ASSERT_TRUE(waitUntil([&] { return !view->removalQuestion(); }));
    EXPECT_EQ(view->list()->errorLabel()->text(), QStringLiteral("Lock the vault before removing it from Corvalent."));
    // The refused removal must leave the row in the list.
    EXPECT_EQ(view->list()->rows().size(), 1);

    // Unmounted by hand: the row shows locked when the window is next looked at.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/fusermount3"), { QStringLiteral("-u"), *mountPoint }), 0);
    // The mount was changed behind the manager's back, so the list is told to look again; the new
    // state is then waited for.
    view->list()->refresh();
    ASSERT_TRUE(waitUntil([&] { return firstRow() && firstRow()->state() == VaultRow::State::lockedWithPassword; }));

    // Mounted by hand: it shows unlocked there, and opens without a password.
    const QString byHand = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath() + QStringLiteral("/by-hand");
    ASSERT_TRUE(mountByHand(tree().path(QStringLiteral("Photos.vault")), byHand, password));
    view->list()->refresh();
    ASSERT_TRUE(waitUntil([&] { return firstRow() && firstRow()->state() == VaultRow::State::unlocked; }));
    // The texts must match exactly. The path was built from the canonical runtime folder, because
    // the system lists mounts by resolved paths and a symbolic link in it would make the two
    // differ.
    EXPECT_EQ(firstRow()->statusText(), QStringLiteral("Unlocked at %1").arg(byHand));
    // Drops the two earlier entries, so the next check sees only what this press of Open adds.
    opened.clear();
    rowButton(firstRow(), QStringLiteral("Open"))->click();
    EXPECT_EQ(opened, QStringList { byHand });
    EXPECT_FALSE(view->passwordSheet());
    manager.clearMessages();
    // Lock has to work for a mount the manager did not make itself.
    rowButton(firstRow(), QStringLiteral("Lock"))->click();
    ASSERT_TRUE(waitUntil([&] { return idleWithMessage(); }, 30000));
    EXPECT_EQ(view->list()->successLabel()->text(), QStringLiteral("Photos is locked."));
    ASSERT_TRUE(waitUntil([&] { return firstRow() && firstRow()->state() == VaultRow::State::lockedWithPassword; }));
    EXPECT_TRUE(vaultMountPoints().isEmpty());

    // Cancel keeps the vault; Remove drops the row and leaves the folder.
    menuAction(firstRow()->menu(), QStringLiteral("Remove from Corvalent…"))->trigger();
    ASSERT_TRUE(view->removalQuestion());
    // Escape stands for Cancel in this question, so the row must remain.
    QTest::keyClick(view->removalQuestion(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !view->removalQuestion(); }));
    EXPECT_EQ(view->list()->rows().size(), 1);
    menuAction(firstRow()->menu(), QStringLiteral("Remove from Corvalent…"))->trigger();
    // buttons() returns its list by value, so closing the question from inside the loop does not
    // disturb the iteration.
    for (QAbstractButton *button : view->removalQuestion()->buttons()) {
        if (button->text() == QStringLiteral("Remove from Corvalent"))
            button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return view->list()->rows().isEmpty(); }));
    EXPECT_TRUE(view->list()->emptyState()->isVisibleTo(view));
    EXPECT_EQ(view->list()->successLabel()->text(),
        QStringLiteral("Removed from Corvalent. The encrypted vault file was not deleted."));
    // gocryptfs needs this file to open the vault, so its presence says more than that a folder of
    // that name is left.
    EXPECT_TRUE(QFileInfo::exists(tree().path(QStringLiteral("Photos.vault/gocryptfs.conf"))));
}

TEST_F(VaultWindowTest, WhileTheManagerWorksCreateShowsProgressAndStaysDisabled)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] { createWhileWatchingTheButton(); });
}

// Checks the form at three moments: right after the press, while new passwords are typed during
// the task, and after the task has ended.
void VaultWindowTest::createWhileWatchingTheButton()
{
    open();
    form().setDirectory(tree().path());
    form().keyringToggle()->setChecked(false);
    typeInto(form().passwordField(), QStringLiteral("long enough"));
    typeInto(form().confirmationField(), QStringLiteral("long enough"));
    form().createButton()->click();
    // The manager counts as working by the time click() returns, so the button is checked at once.
    // A wait here could let the task finish first.
    ASSERT_TRUE(manager.isWorking());
    EXPECT_FALSE(form().createButton()->isEnabled());
    EXPECT_EQ(form().createButton()->text(), QString());
    // Matching passwords typed meanwhile do not enable it while the task runs.
    typeInto(form().passwordField(), QStringLiteral("another one"));
    typeInto(form().confirmationField(), QStringLiteral("another one"));
    EXPECT_FALSE(form().createButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return idleWithMessage(); }, 30000));
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Encrypted vault created at %1.").arg(tree().path()));
    // Enabled because the passwords typed during the task are still there and match. The fields
    // are emptied by the request, not by its completion.
    EXPECT_TRUE(form().createButton()->isEnabled());
    EXPECT_EQ(form().createButton()->text(), QStringLiteral("Create Encrypted Vault"));
}

TEST_F(VaultWindowTest, AKeyringVaultUnlocksFromItsRowWithoutTyping)
{
    CORVALENT_REQUIRE_VAULTS();
    CORVALENT_REQUIRE_SFTP_FIXTURES(fixtures);
    CORVALENT_REQUIRE_SECRET_SERVICE(fixtures);
    runAsVaultUser([this] { unlockFromTheKeyring(); }, true);
}

// Same route as for a password vault, but created with the keyring box on. That changes the row's
// state, its status text and its only button.
void VaultWindowTest::unlockFromTheKeyring()
{
    open();
    ASSERT_TRUE(createThroughForm(QStringLiteral("Keyed"), QStringLiteral("kept in the keyring"), true));
    EXPECT_EQ(manager.errorMessage(), QString());
    ASSERT_TRUE(waitUntil([&] { return firstRow() != nullptr; }));
    EXPECT_EQ(firstRow()->state(), VaultRow::State::lockedWithKeyring);
    EXPECT_EQ(firstRow()->statusText(), QStringLiteral("Locked · Password in the keyring"));
    EXPECT_EQ(rowButtonTitles(firstRow()), QStringList { QStringLiteral("Unlock from Keyring") });

    manager.clearMessages();
    rowButton(firstRow(), QStringLiteral("Unlock from Keyring"))->click();
    // Checked straight after the click: the password comes from the keyring, so no sheet may ask
    // for it.
    EXPECT_FALSE(view->passwordSheet());
    ASSERT_TRUE(waitUntil([&] { return idleWithMessage(); }, 30000));
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Keyed is unlocked."));
    ASSERT_TRUE(waitUntil([&] { return firstRow() && firstRow()->state() == VaultRow::State::unlocked; }));
    // One unlock opens one folder; a second entry would mean it was opened twice.
    EXPECT_EQ(opened.size(), 1);
}

TEST(VaultPasswordSheet, HandsTheTypedTextOverOnceAndReturnPressesUnlockOnlyWhileItIsEnabled)
{
    QWidget parent;
    parent.show();
    QStringList calls;
    // The name contains "%1" on purpose: putting it into the title and then calling arg() on the
    // result again would replace that part.
    auto *sheet = new VaultPasswordSheet(
        QStringLiteral("100% %1 Safe"), [&calls](const QString &password) { calls.append(password); }, &parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Turns null when the sheet is deleted. The plain pointer does not, so `sheet` may be used
    // only while this one is set.
    QPointer<VaultPasswordSheet> alive(sheet);
    sheet->open();
    // A name with "%" in it reads as it is.
    EXPECT_EQ(titledText(sheet), QStringLiteral("Unlock 100% %1 Safe"));
    EXPECT_EQ(sheet->passwordField()->placeholderText(), QStringLiteral("Vault password"));
    EXPECT_FALSE(sheet->unlockButton()->isEnabled());
    EXPECT_TRUE(sheet->unlockButton()->isDefault());

    sheet->passwordField()->setFocus();
    // Unlock is the default button but disabled while the field is empty, so Return must neither
    // hand over text nor close the sheet.
    QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(alive && sheet->isVisible());
    EXPECT_TRUE(calls.isEmpty());

    // Three spaces are enough: the sheet asks only for some text, without trimming it or applying
    // the form's minimum of eight characters.
    typeInto(sheet->passwordField(), QStringLiteral("   "));
    EXPECT_TRUE(sheet->unlockButton()->isEnabled());
    QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
    // Exactly one entry, already there when the key press returns: the text is handed over during
    // the press and not a second time on closing.
    EXPECT_EQ(calls, QStringList { QStringLiteral("   ") });
    // Deletion on close is deferred to the event loop, so it has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
}

TEST(VaultPasswordSheet, CancelHandsNothingOver)
{
    QWidget parent;
    parent.show();
    QStringList calls;
    auto *sheet = new VaultPasswordSheet(
        QStringLiteral("Photos"), [&calls](const QString &password) { calls.append(password); }, &parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<VaultPasswordSheet> alive(sheet);
    sheet->open();
    // With text in the field there is something Cancel could wrongly hand over; an empty field
    // would prove little.
    typeInto(sheet->passwordField(), QStringLiteral("the password"));
    sheet->cancelButton()->click();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
}
