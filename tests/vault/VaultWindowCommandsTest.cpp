/*
 * Drives the Secure Vault window from the places a user meets it: the utilities menu, a refused
 * Secure Delete, a row's menu and the unlock and lock buttons. Each test builds a main window
 * shell, acts through real menus, buttons and fields, then compares what the window, the pane, the
 * sidebar or the saved session shows. The first three tests need no mounted vault. The last one
 * creates, unlocks and locks a real one through the shared manager, so it is skipped or failed up
 * front where vaults cannot be mounted. Results that arrive through the event loop are awaited
 * before anything that depends on them is touched.
 */
#include "app/CorvalentMainWindow.h"
#include "pane/PaneViewModel.h"
#include "vault/SecureVaultView.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include "core/RecoveryManager.h"
#include "core/StoredLocation.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"
#include "vault/SecureVaultManager.h"
#include "vault/VaultCreateForm.h"
#include "vault/VaultListSection.h"
#include "vault/VaultPasswordSheet.h"
#include "vault/VaultRow.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"

#include "support/MainWindowShell.h"
#include "support/TestApplications.h"
#include "support/TestSupport.h"
#include "vault/VaultTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The real main window with its panes, in a tab of its own on `folder`.
struct VaultCommandShell : MainWindowShell {
    explicit VaultCommandShell(const QString &folder) { pane().navigate(QUrl::fromLocalFile(folder)); }
};

// The recent and frequent places the sidebar lists now.
QList<QUrl> sidebarPlaces(const SidebarModel &sidebar)
{
    // Keeps the sidebar's order and does not merge duplicates: a place listed under both Recent
    // and Frequent appears twice.
    QList<QUrl> places;
    for (int row = 0; row < sidebar.rowCount(); ++row) {
        const SidebarModel::Line &line = sidebar.line(row);
        if (line.kind == SidebarModel::LineKind::Row
            && (line.section == SidebarModel::Section::Recent || line.section == SidebarModel::Section::Frequent))
            places.append(line.url);
    }
    return places;
}

QPushButton *rowButtonTitled(const VaultRow &row, const QString &title)
{
    // The match is on the whole title, so "Unlock…" needs its ellipsis. Callers click the result
    // directly, so the row must already be in the state that shows the button.
    for (QPushButton *button : row.buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

} // namespace

TEST(VaultWindowCommands, TheUtilitiesMenuEndsWithSecureVaultWhichOpensOneWindowOverTheMainWindow)
{
    TempTree tree;
    VaultCommandShell shell(tree.path());
    QMenu utilities;
    PaneMenus::fillUtilitiesMenu(utilities, shell.paneView());
    // The storage tools, a divider, then the other tools with the vault last.
    QStringList titles;
    // A separator becomes a dash in the list, so its position can be compared with those of the
    // titled entries.
    for (const QAction *entry : utilities.actions())
        titles.append(entry->isSeparator() ? QStringLiteral("—") : entry->text());
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("Secure Vault…"));
    EXPECT_GT(titles.indexOf(QStringLiteral("Secure Vault…")), titles.indexOf(QStringLiteral("—")));
    // indexOf gives the first divider, so together with the check above this puts the archive tool
    // before that divider and the vault after it. A menu without a divider gives -1 and fails
    // here.
    EXPECT_GT(titles.indexOf(QStringLiteral("—")), titles.indexOf(QStringLiteral("Inspect Selected Archive…")));
    QAction *vault = utilities.actions().last();
    EXPECT_TRUE(vault->isEnabled());

    vault->trigger();
    SecureVaultView *view = SecureVaultView::openOver(&shell.window);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Secure Vault"));
    EXPECT_EQ(view->windowModality(), Qt::WindowModal);
    // A second request raises the open window instead of opening another.
    vault->trigger();
    EXPECT_EQ(shell.window.findChildren<SecureVaultView *>().size(), 1);

    // The QPointer turns null once the view is destroyed, so the wait proves that closing deletes
    // the window and does not merely hide it.
    QPointer<SecureVaultView> closing(view);
    view->closeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return closing.isNull(); }));
}

// tmpfs refuses Secure Delete; the refusal offers the vault instead.
TEST(VaultWindowCommands, SecureDeleteRefusedOffersTheVaultWindow)
{
    TempTree shm(QStringLiteral("/dev/shm"));
    const QString secret = shm.writeFile(QStringLiteral("secret.txt"), "secret");
    VaultCommandShell shell(shm.path());
    // The listing arrives through the event loop, and the file can be selected only once the pane
    // holds it.
    ASSERT_TRUE(waitUntil([&] { return shell.pane().items().size() == 1; }));
    shell.pane().setSelection({ QUrl::fromLocalFile(secret) });
    shell.pane().beginSecureDeleteSelection();
    PaneConfirmationDialogs &dialogs = *shell.contentView().dialogs();
    ASSERT_TRUE(waitUntil([&] { return dialogs.secureDeleteDialog() != nullptr; }));
    QMessageBox *refusal = dialogs.secureDeleteDialog();
    EXPECT_EQ(refusal->text(), QStringLiteral("Secure Delete unavailable"));
    // Qt gives this object name to the label that holds a message box's informative text;
    // QMessageBox has no public accessor for the label itself.
    const QString message = refusal->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))->text();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Secure Delete is not offered on TMPFS volumes.")))
        << message.toStdString();
    EXPECT_TRUE(
        message.endsWith(QStringLiteral("\n\nSecure Vault can protect files you store in an encrypted vault going "
                                        "forward. It does not securely erase the existing original file.")));
    QAbstractButton *use = nullptr;
    for (QAbstractButton *button : refusal->buttons()) {
        if (button->text() == QStringLiteral("Use Secure Vault"))
            use = button;
    }
    ASSERT_TRUE(use);
    use->click();
    // Taking the offer also ends the delete request, and the file must still hold its bytes
    // afterwards.
    EXPECT_FALSE(shell.pane().secureDeleteRequest());
    EXPECT_TRUE(SecureVaultView::openOver(&shell.window));
    EXPECT_EQ(shm.read(QStringLiteral("secret.txt")), "secret");
}

// "Show in File Manager" reaches the panes' reveal: without a file manager service on the bus, the
// default application for folders gets the folder that holds the vault.
TEST(VaultWindowCommands, ShowInFileManagerRevealsTheVaultFolder)
{
    TestApplications::install();
    TempTree tree;
    // An ordinary empty folder is enough, because the vault is only listed and revealed, never
    // unlocked.
    const QString folder = tree.makeFolder(QStringLiteral("Kept/Photos.vault"));
    VaultRecord record;
    record.id = QUuid::createUuid();
    record.name = QStringLiteral("Photos");
    record.imagePath = folder;
    record.createdAt = QDateTime::currentDateTimeUtc();
    // Stored before the manager below is constructed, which is how its list comes to have this one
    // row.
    Settings::open().setValue(QString::fromLatin1(SecureVaultManager::storageKey),
        QJsonDocument(QJsonArray { record.toJson() }).toJson(QJsonDocument::Compact));
    VaultCommandShell shell(tree.path());
    SecureVaultManager manager([](const QString &) {});
    // Declared after the shell and the manager so that it is destroyed first. If the window went
    // first, it would delete this child, which lives on the stack.
    SecureVaultView view(manager, &shell.window);
    ASSERT_EQ(view.list()->rows().size(), 1);
    QMenu *menu = view.list()->rows().first()->menu();
    QAction *show = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Show in File Manager"))
            show = action;
    }
    ASSERT_TRUE(show);
    show->trigger();
    ASSERT_TRUE(
        waitUntil([] { return TestApplications::recordedCalls(TestApplications::folderBrowserID).size() == 1; }));
    // For a vault at Kept/Photos.vault the application is handed Kept, the parent, and not the
    // vault folder itself.
    EXPECT_EQ(TestApplications::recordedCalls(TestApplications::folderBrowserID).first(),
        QStringList { tree.path(QStringLiteral("Kept")) });
}

// A vault shown in a pane and then locked: the pane goes to the folder that holds the vault, and
// neither the sidebar nor the session keeps a place inside it.
TEST(VaultWindowCommands, LockTakesThePaneOutAndNothingKeepsAPlaceInside)
{
    // Stands outside the body because a skip returns only from the function it is written in;
    // inside the lambda the test itself would carry on.
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUserInOwnProcess([] {
        // Comes before the shell so that its window is built with a sidebar, which is looked up
        // further down.
        SidebarView::registerWithWindow();
        MainWindowShell shell;
        const QString holder = shell.tree.path();
        SecureVaultView *view = SecureVaultView::present(&shell.window);
        VaultCreateForm &form = *view->createForm();
        const QString password = QStringLiteral("password123");
        form.setDirectory(holder);
        form.nameField()->setText(QStringLiteral("Plans"));
        form.passwordField()->setText(password);
        form.confirmationField()->setText(password);
        // With the keyring off, the unlock has to ask for the password, which brings up the sheet
        // used below.
        form.keyringToggle()->setChecked(false);
        SecureVaultManager &manager = SecureVaultManager::shared();
        ASSERT_TRUE(runToOutcome(manager, [&] { form.createButton()->click(); }));
        ASSERT_EQ(manager.errorMessage(), QString());

        ASSERT_TRUE(waitUntil([&] { return view->list()->rows().size() == 1; }));
        rowButtonTitled(*view->list()->rows().first(), QStringLiteral("Unlock…"))->click();
        ASSERT_TRUE(view->passwordSheet());
        view->passwordSheet()->passwordField()->setText(password);
        // The key press belongs inside the operation: runToOutcome clears the messages first, so
        // the outcome it sees is the unlock's and not the creation's.
        ASSERT_TRUE(
            runToOutcome(manager, [&] { QTest::keyClick(view->passwordSheet()->passwordField(), Qt::Key_Return); }));
        ASSERT_EQ(manager.successMessage(), QStringLiteral("Plans is unlocked."));
        const QString mountPoint = manager.mountedPath(manager.records().first()).value_or(QString());
        // Nothing navigated here, so the unlock itself moved the pane. This also stops the test
        // when the mount point is empty, before a folder would be made at the root of the file
        // system.
        ASSERT_EQ(shell.pane().currentURL(), QUrl::fromLocalFile(mountPoint));

        ASSERT_TRUE(QDir().mkdir(mountPoint + QStringLiteral("/Secret Plans")));
        shell.pane().navigate(QUrl::fromLocalFile(mountPoint + QStringLiteral("/Secret Plans")));
        const SidebarModel &sidebar = shell.window.findChild<SidebarView *>()->model();
        const auto placesInside = [&] {
            QList<QUrl> inside;
            for (const QUrl &url : sidebarPlaces(sidebar)) {
                if (StoredLocation::isWithin(url, QUrl::fromLocalFile(mountPoint)))
                    inside.append(url);
            }
            return inside;
        };
        // Places inside must be listed before the lock, or finding none afterwards would prove
        // nothing. The mount point and Secret Plans make two; a place in both sections counts
        // twice, hence at least.
        ASSERT_TRUE(waitUntil([&] { return placesInside().size() >= 2; }));

        // The Lock button is looked up by title on the next step, so the row has to show the
        // unlocked state first.
        ASSERT_TRUE(waitUntil([&] { return view->list()->rows().first()->state() == VaultRow::State::unlocked; }));
        ASSERT_TRUE(runToOutcome(
            manager, [&] { rowButtonTitled(*view->list()->rows().first(), QStringLiteral("Lock"))->click(); }));
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Plans is locked."));
        // Checked without a wait: by the time the manager reports the outcome, the pane must
        // already have left the mount.
        EXPECT_EQ(shell.pane().currentURL(), QUrl::fromLocalFile(holder));
        EXPECT_EQ(placesInside(), QList<QUrl>());
        // Session writes are queued, so they have to reach the disk before the file is read. The
        // check that it is not empty keeps the search for the mount point from passing on a
        // missing session.
        OrderedWrites::waitForAll();
        const QByteArray session = fileBytes(RecoveryManager::shared().sessionPath());
        EXPECT_FALSE(session.isEmpty());
        EXPECT_FALSE(session.contains(QFile::encodeName(mountPoint))) << session.constData();
        // The pane has really listed the holding folder again, with the locked vault's own folder
        // in it.
        ASSERT_TRUE(waitUntil([&] { return itemNames(shell.pane().items()).contains(QStringLiteral("Plans.vault")); }));
    });
}
