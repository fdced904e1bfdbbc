// Every text of the vault window, its rows in each state and the password sheet reads on what is
// drawn behind it, every symbol at 3:1 and every prominent button's title on its fill, in the theme
// a window opens in and after a live switch to the other one and back.
#include "platform/Settings.h"
#include "vault/SecureVaultManager.h"
#include "vault/SecureVaultView.h"
#include "vault/VaultListSection.h"
#include "vault/VaultPasswordSheet.h"
#include "vault/VaultRecord.h"
#include "vault/VaultRow.h"

#include "support/TestSupport.h"
#include "support/ThemeSwitch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

VaultRecord vaultRecord(const TempTree &tree, const QString &name, bool keyring)
{
    return { QUuid::createUuid(), name, tree.path(name + QStringLiteral(".vault")), QDateTime::currentDateTimeUtc(),
        keyring };
}

} // namespace

TEST(VaultContrast, TheWindowItsRowsAndThePasswordSheetReadInBothThemes)
{
    TempTree tree;
    const VaultRecord password = vaultRecord(tree, QStringLiteral("Tax Papers"), false);
    const VaultRecord keyring = vaultRecord(tree, QStringLiteral("Journal"), true);
    const VaultRecord unlocked = vaultRecord(tree, QStringLiteral("Photos"), false);
    // Two vaults as the settings keep them; neither folder exists, so an unlock fails at once.
    Settings::open().setValue(QLatin1String(SecureVaultManager::storageKey),
        QJsonDocument(QJsonArray { password.toJson(), keyring.toJson() }).toJson(QJsonDocument::Compact));
    SecureVaultManager manager { [](const QString &) {} };
    manager.unlock(password, QStringLiteral("secret"));
    ASSERT_TRUE(waitUntil([&] { return !manager.isWorking() && !manager.errorMessage().isEmpty(); }, 30000));

    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        const std::string opened = "opened in " + AppThemes::rawValue(theme).toStdString();
        SecureVaultView view(manager);
        view.resize(780, 760);
        view.show();
        ASSERT_EQ(view.list()->rows().size(), 2);
        QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(view);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", window" << describe(shortfalls);

        // A row of an unlocked vault, with its Open and Lock, in a window of its own.
        QWidget rows;
        auto *column = new QVBoxLayout(&rows);
        column->addWidget(new VaultRow(unlocked, tree.path(QStringLiteral("mounted/Photos")), &rows));
        rows.resize(700, 120);
        rows.show();
        shortfalls = shortfallsAcrossThemeSwitch(rows);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", unlocked row" << describe(shortfalls);

        auto *sheet = new VaultPasswordSheet(
            QStringLiteral("Tax Papers"), [](const QString &) {}, &view);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        sheet->passwordField()->setText(QStringLiteral("typed"));
        shortfalls = shortfallsAcrossThemeSwitch(*sheet);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", password sheet" << describe(shortfalls);
        sheet->reject();
    }
}
