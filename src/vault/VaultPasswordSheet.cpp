/*
 * Builds a fixed-width dialog around one password field and passes the text to a callback. The
 * field's textChanged signal drives the enabled state of the unlock button, and unlock() empties
 * the field, calls back and closes, in that order. The sheet learns nothing of whether the
 * password was right.
 */
#include "vault/VaultPasswordSheet.h"

#include "vault/VaultViewParts.h"
#include "views/common/ProminentButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VaultPasswordSheet::VaultPasswordSheet(
    const QString &vaultName, std::function<void(const QString &)> onUnlock, QWidget *parent)
    : QDialog(parent)
    , m_onUnlock(std::move(onUnlock))
{
    const QString title = tr("Unlock %1").arg(vaultName);
    setWindowTitle(title);
    setFixedWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    QWidget *heading = VaultViewParts::titledSymbol(
        QStringLiteral("lock.open.fill"), title, TextStyle::headline, QFont::DemiBold, {}, this);
    heading->setObjectName(QStringLiteral("vaultPasswordTitle"));
    column->addWidget(heading);

    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("Vault password"));
    column->addWidget(m_password);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = VaultViewParts::plainButton(tr("Cancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_unlock = VaultViewParts::prominentButton(tr("Unlock"), {}, this);
    // Set by hand because the connection below reacts only to changes, and an untouched field
    // emits none.
    m_unlock->setEnabled(false);
    // Drawn as the default, it is the default: Return in the field presses it (not while disabled).
    m_unlock->setDefault(true);
    connect(m_unlock, &QPushButton::clicked, this, &VaultPasswordSheet::unlock);
    buttons->addWidget(m_unlock);
    column->addLayout(buttons);

    // Nothing is trimmed, so a password of spaces alone enables the button.
    connect(m_password, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_unlock->setEnabled(!text.isEmpty()); });
}

// The text is copied first because the field is emptied before the callback runs; a further press
// would then find it empty and return. The callback is tested since calling an empty std::function
// throws.
void VaultPasswordSheet::unlock()
{
    const QString password = m_password->text();
    if (password.isEmpty())
        return;
    m_password->clear();
    if (m_onUnlock)
        m_onUnlock(password);
    accept();
}
