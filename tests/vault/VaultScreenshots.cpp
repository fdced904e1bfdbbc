// Saves screenshots of the secure vault window from the running application, for
// scripts/screenshots:
//   vault_screenshots <output folder> <name suffix>
// It starts the application shell as main() does and makes three real vaults in the home folder:
// one unlocked, one locked, and a last one whose password the keyring refused (the script runs it
// without a session bus), so both of the manager's messages show. Then the window from the command
// table (vault-window-<suffix>.png) and the password sheet of the locked vault
// (vault-password-<suffix>.png). The unlocked vault is locked again before the program ends.
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "pane/TabsModel.h"
#include "support/ScreenshotSupport.h"
#include "vault/SecureVaultManager.h"
#include "vault/SecureVaultView.h"
#include "vault/VaultListSection.h"
#include "vault/VaultPasswordSheet.h"
#include "vault/VaultRow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace ScreenshotSupport;

namespace {

void awaitOutcome(SecureVaultManager &manager, const QString &what)
{
    waitFor([&] { return !manager.isWorking() && !manager.successMessage().isEmpty(); }, what, 60000);
}

const VaultRecord &recordNamed(SecureVaultManager &manager, const QString &name)
{
    for (const VaultRecord &record : manager.records()) {
        if (record.name == name)
            return record;
    }
    fail(QStringLiteral("no vault named ") + name);
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 800));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    SecureVaultManager &manager = SecureVaultManager::shared();
    const QString folder = QDir::home().filePath(QStringLiteral("Vaults"));
    QDir().mkpath(folder);
    const QString password = QStringLiteral("screenshot password");

    for (const char *name : { "Photos", "Tax Papers" }) {
        manager.clearMessages();
        manager.createVault(QString::fromUtf8(name), folder, password, false);
        awaitOutcome(manager, QStringLiteral("the vault ") + QString::fromUtf8(name));
    }
    manager.clearMessages();
    manager.unlock(recordNamed(manager, QStringLiteral("Photos")), password);
    awaitOutcome(manager, QStringLiteral("the unlock"));
    if (!manager.errorMessage().isEmpty())
        fail(manager.errorMessage());
    manager.clearMessages();
    manager.createVault(QStringLiteral("Journal"), folder, password, true);
    awaitOutcome(manager, QStringLiteral("the vault Journal"));

    Commands::run(CommandID::openSecureVault, CommandContext { TabsModel::shared() });
    SecureVaultView *view = nullptr;
    waitFor([&] { return (view = SecureVaultView::openOver(window)) && view->isVisible(); },
        QStringLiteral("the vault window"));
    waitFor([&] { return view->list()->rows().size() == 3; }, QStringLiteral("the vault rows"));
    // Tall enough for the rows and both messages below them.
    view->resize(780, 820);
    settle();
    grab(*view, out + QStringLiteral("/vault-window-") + suffix + QStringLiteral(".png"));

    for (VaultRow *row : view->list()->rows()) {
        if (row->record().name == QLatin1String("Tax Papers"))
            row->buttons().first()->click();
    }
    waitFor([&] { return view->passwordSheet() && view->passwordSheet()->isVisible(); },
        QStringLiteral("the password sheet"));
    view->passwordSheet()->passwordField()->setText(QStringLiteral("typed"));
    settle();
    grab(*view, globalRect(*view), out + QStringLiteral("/vault-password-") + suffix + QStringLiteral(".png"));
    view->passwordSheet()->reject();

    manager.clearMessages();
    manager.lock(recordNamed(manager, QStringLiteral("Photos")));
    awaitOutcome(manager, QStringLiteral("the lock"));
    return 0;
}
