/*
 * Shows the manager's state and keeps no copy of its own beyond the widgets. Changes to records or
 * mounts discard the rows and build new ones, while a message change only updates the two labels.
 * Requests from a row come back through lambdas that carry its record: some call the manager, and
 * those that need a dialog leave as signals of this section.
 */
#include "vault/VaultListSection.h"

#include "app/ColorPalette.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "vault/SecureVaultManager.h"
#include "vault/VaultRow.h"
#include "vault/VaultViewParts.h"
#include "views/window/SheetParts.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own, so the texts borrow the section's translation context.
// The panel owns its labels, and showing or hiding the panel is enough to switch the whole state.
QWidget *vaultEmptyState(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 18, 0, 18);
    column->setSpacing(8);
    column->addWidget(
        VaultViewParts::symbol(QStringLiteral("lock"), 36, QPalette::PlaceholderText, panel), 0, Qt::AlignHCenter);
    QLabel *title = SheetParts::label(
        VaultListSection::tr("No encrypted vaults"), TextStyle::title3, QFont::DemiBold, false, panel);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *description
        = SheetParts::label(VaultListSection::tr("Create one above and choose where its encrypted folder should live."),
            TextStyle::callout, QFont::Normal, true, panel);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    return panel;
}

// Finds the text label inside a titled symbol by its object name and gives null when there is
// none. The constructor then renames that label, so a second lookup would fail: the pointer must
// be kept from the first.
QLabel *messageText(const QWidget *message)
{
    return message->findChild<QLabel *>(QStringLiteral("titledText"));
}

} // namespace

VaultListSection::VaultListSection(SecureVaultManager &manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(VaultViewParts::titledSymbol(
        QStringLiteral("lock.rectangle"), tr("Your vaults"), TextStyle::headline, QFont::DemiBold, {}, this));
    m_empty = vaultEmptyState(this);
    column->addWidget(m_empty);
    // The rows have a nested layout of their own, so rebuilt rows always land between the empty
    // state and the messages.
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(12);
    column->addLayout(m_rowsColumn);
    m_error = VaultViewParts::titledSymbol(QStringLiteral("exclamationmark.triangle.fill"), {}, TextStyle::caption,
        QFont::Normal, ColorPalette::rose, this);
    m_errorText = messageText(m_error);
    m_errorText->setObjectName(QStringLiteral("vaultError"));
    column->addWidget(m_error);
    m_success = VaultViewParts::titledSymbol(
        QStringLiteral("checkmark.circle.fill"), {}, TextStyle::caption, QFont::Normal, ColorPalette::green, this);
    m_successText = messageText(m_success);
    m_successText->setObjectName(QStringLiteral("vaultSuccess"));
    column->addWidget(m_success);

    connect(&m_manager, &SecureVaultManager::recordsChanged, this, &VaultListSection::rebuildRows);
    connect(&m_manager, &SecureVaultManager::mountsChanged, this, &VaultListSection::rebuildRows);
    connect(&m_manager, &SecureVaultManager::messagesChanged, this, &VaultListSection::showMessages);
    // Comes last, since it touches the rows' layout, the empty state and both message labels,
    // which must all exist by then.
    refresh();
}

void VaultListSection::refresh()
{
    rebuildRows();
    showMessages();
}

void VaultListSection::rebuildRows()
{
    // A row may be the sender of what made the list change: it goes once its click is over.
    for (VaultRow *row : std::as_const(m_rows)) {
        // Until the deferred deletion runs, the old row is still a child of this widget. Hiding it
        // and taking it out of the layout now keeps it from showing beside its replacement.
        row->hide();
        m_rowsColumn->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    for (const VaultRecord &record : m_manager.records()) {
        auto *row = new VaultRow(record, m_manager.mountedPath(record), this);
        // Each lambda holds its own copy of the record: a click comes long after this loop, when a
        // reference into the list could be stale.
        connect(row, &VaultRow::unlockFromKeyringRequested, this, [this, record] { m_manager.unlock(record); });
        connect(
            row, &VaultRow::unlockWithPasswordRequested, this, [this, record] { Q_EMIT passwordRequested(record); });
        connect(row, &VaultRow::openRequested, this, [this, record] { m_manager.openVault(record); });
        connect(row, &VaultRow::lockRequested, this, [this, record] { m_manager.lock(record); });
        connect(row, &VaultRow::removeRequested, this, [this, record] { Q_EMIT removalRequested(record); });
        // Shows the encrypted folder, not the mount point, so it works for a locked vault too.
        // Without an active pane the request does nothing.
        connect(row, &VaultRow::showInFileManagerRequested, this, [record] {
            if (PaneViewModel *pane = TabsModel::shared().activePane())
                pane->showInFileManager(QUrl::fromLocalFile(record.imagePath), false);
        });
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
    }
    m_empty->setVisible(m_rows.isEmpty());
}

// Clears as well as shows: an empty message hides its whole line, symbol included, so an old text
// does not linger.
void VaultListSection::showMessages()
{
    m_errorText->setText(m_manager.errorMessage());
    m_error->setVisible(!m_manager.errorMessage().isEmpty());
    m_successText->setText(m_manager.successMessage());
    m_success->setVisible(!m_manager.successMessage().isEmpty());
}
