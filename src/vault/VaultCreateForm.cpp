/*
 * Builds the card's fields from top to bottom and turns one press of the button into a single
 * request to the manager. Edits in either password field and the manager's working signal all end
 * in refreshCreateButton, which works out the button's whole look from the current state instead
 * of tracking changes. The manager is held by reference and must outlive the form.
 */
#include "vault/VaultCreateForm.h"

#include "vault/SecureVaultManager.h"
#include "views/common/FileChooser.h"
#include "views/common/ProminentButton.h"
#include "views/window/SheetParts.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

VaultCreateForm::VaultCreateForm(SecureVaultManager &manager, QWidget *parent)
    : VaultCard(Surface::material, 14, parent)
    , m_manager(manager)
    , m_location(new VaultPathLabel(this))
    , m_choose(VaultViewParts::plainButton(tr("Choose Location…"), this))
    , m_name(new QLineEdit(tr("Private Vault"), this))
    , m_password(new QLineEdit(this))
    , m_confirmation(new QLineEdit(this))
    , m_keyring(new QCheckBox(tr("Save the password in the system keyring"), this))
    , m_create(VaultViewParts::prominentButton(tr("Create Encrypted Vault"), {}, this))
    , m_busy(new QProgressBar(m_create))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(VaultViewParts::titledSymbol(QStringLiteral("plus.circle.fill"), tr("Create encrypted vault"),
        TextStyle::headline, QFont::DemiBold, {}, this));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(1, 1);
    // An empty QGridLayout already reports one row, so the first pair lands in row 1, the next in
    // row 2, and row 0 stays empty. Reading the count before either widget is added keeps title
    // and control on the same row.
    const auto addRow = [&](const QString &title, QWidget *control) {
        const int row = grid->rowCount();
        grid->addWidget(SheetParts::label(title, TextStyle::body, QFont::Normal, true, this), row, 0, Qt::AlignLeft);
        grid->addWidget(control, row, 1);
    };
    auto *location = new QWidget(this);
    auto *locationRow = new QHBoxLayout(location);
    locationRow->setContentsMargins(0, 0, 0, 0);
    locationRow->addWidget(m_location, 1);
    locationRow->addSpacing(8);
    connect(m_choose, &QPushButton::clicked, this, &VaultCreateForm::chooseLocation);
    locationRow->addWidget(m_choose);
    addRow(tr("Location"), location);
    m_name->setPlaceholderText(tr("Vault name"));
    addRow(tr("Vault name"), m_name);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("At least 8 characters"));
    addRow(tr("Password"), m_password);
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_confirmation->setPlaceholderText(tr("Re-enter password"));
    addRow(tr("Confirm password"), m_confirmation);
    column->addLayout(grid);

    m_keyring->setChecked(true);
    column->addWidget(m_keyring);

    auto *footer = new QHBoxLayout;
    footer->addWidget(VaultViewParts::symbol(QStringLiteral("info.circle"), QFontMetrics(font()).height(),
                          QPalette::PlaceholderText, this),
        0, Qt::AlignTop);
    QLabel *info = SheetParts::label(tr("The vault is a folder of encrypted files: it has no fixed size and only uses "
                                        "disk space for the files you put inside."),
        TextStyle::caption, QFont::Normal, true, this);
    info->setWordWrap(true);
    footer->addWidget(info, 1);
    footer->addSpacing(8);
    m_create->setSymbol(QStringLiteral("lock.fill"));
    // The width is fixed while the title is still there: refreshCreateButton empties the text
    // during work, and the button would otherwise shrink around the progress bar.
    m_create->setMinimumWidth(m_create->sizeHint().width());
    auto *busyRow = new QHBoxLayout(m_create);
    busyRow->setContentsMargins(12, 0, 12, 0);
    // Equal minimum and maximum give a bar with no known end, which moves without being told of
    // progress.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    m_busy->hide();
    busyRow->addWidget(m_busy);
    connect(m_create, &QPushButton::clicked, this, &VaultCreateForm::create);
    footer->addWidget(m_create, 0, Qt::AlignBottom);
    column->addLayout(footer);

    connect(m_password, &QLineEdit::textChanged, this, &VaultCreateForm::refreshCreateButton);
    connect(m_confirmation, &QLineEdit::textChanged, this, &VaultCreateForm::refreshCreateButton);
    connect(&m_manager, &SecureVaultManager::isWorkingChanged, this, &VaultCreateForm::refreshCreateButton);
    setDirectory(QDir::homePath());
    // No signal has fired yet, so the first state is set by hand: both fields are empty, equal but
    // too short, and the button starts disabled.
    refreshCreateButton();
}

// Defined here because the header only forward-declares ProminentButton; the conversion to its
// base needs the full type.
QPushButton *VaultCreateForm::createButton() const
{
    return m_create;
}

// The one place that changes the folder, so the stored path and the label always agree. The
// cleaning works on the text alone: "/home/a/../b/" becomes "/home/b" whether or not it exists.
void VaultCreateForm::setDirectory(const QString &folder)
{
    m_directory = QDir::cleanPath(folder);
    m_location->setFullText(m_directory);
}

void VaultCreateForm::chooseLocation()
{
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder,
            .title = tr("Choose vault location"),
            .acceptLabel = tr("Choose Location"),
            .start = m_directory },
        [this](const FileChooser::Choice &choice) { setDirectory(choice.path()); });
}

// Composed and decomposed input must match: "é" as U+00E9 and as "e" plus U+0301 normalise to the
// same text. The normalised copies serve only this comparison; the length is taken from the
// password as typed.
bool VaultCreateForm::passwordsAllowCreation(const QString &password, const QString &confirmation)
{
    return password.normalized(QString::NormalizationForm_C) == confirmation.normalized(QString::NormalizationForm_C)
        && SecureVaultManager::perceivedLength(password) >= SecureVaultManager::minimumPasswordLength;
}

void VaultCreateForm::refreshCreateButton()
{
    const bool working = m_manager.isWorking();
    m_busy->setVisible(working);
    m_create->setText(working ? QString() : tr("Create Encrypted Vault"));
    m_create->setSymbol(working ? QString() : QStringLiteral("lock.fill"));
    m_create->setEnabled(!working && passwordsAllowCreation(m_password->text(), m_confirmation->text()));
}

// Tests equality again because the manager receives one password and could not notice a mismatch
// itself. The length is not tested again here: the button's enabled state covers it. The password
// goes on as typed, not normalised.
void VaultCreateForm::create()
{
    const QString password = m_password->text();
    if (password.normalized(QString::NormalizationForm_C)
        != m_confirmation->text().normalized(QString::NormalizationForm_C))
        return;
    m_manager.createVault(m_name->text(), m_directory, password, m_keyring->isChecked());
    // Each clear emits textChanged, so the button is refreshed and ends up disabled. Name,
    // location and the keyring choice stay as they were.
    m_password->clear();
    m_confirmation->clear();
}
