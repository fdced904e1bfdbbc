/*
 * Builds the vault window and carries what the user chooses in it to the manager. The list section
 * reports a wish by signal, the window answers with a password sheet or a question, and the reply
 * reaches the manager through a callback that calls unlock or forget. That callback may run after
 * the function that made it has returned, so it holds its own copy of the record and a guarded
 * pointer to the manager. present is the way in and keeps to one window per parent.
 */
#include "vault/SecureVaultView.h"

#include "app/ColorPalette.h"
#include "vault/SecureVaultManager.h"
#include "vault/VaultCreateForm.h"
#include "vault/VaultListSection.h"
#include "vault/VaultPasswordSheet.h"
#include "vault/VaultViewParts.h"
#include "views/common/ModalSheet.h"
#include "views/window/SheetParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SecureVaultView::SecureVaultView(SecureVaultManager &manager, QWidget *parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setWindowTitle(tr("Secure Vault"));
    setMinimumSize(700, 560);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(22, 22, 22, 22);
    headerRow->setSpacing(12);
    QLabel *icon = VaultViewParts::symbol(QStringLiteral("lock.shield.fill"),
        QFontMetrics(TextStyles::font(TextStyle::title2)).height() + 6, ColorPalette::indigo, header);
    headerRow->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(SheetParts::label(tr("Secure Vault"), TextStyle::title2, QFont::Bold, false, header));
    titles->addWidget(SheetParts::label(tr("Create an AES-256 encrypted vault folder at a location you choose."),
        TextStyle::body, QFont::Normal, true, header));
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    m_close = VaultViewParts::plainButton(tr("Close"), header);
    // Close takes the same way out as Escape in a QDialog, so both end in reject.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(m_close);
    column->addWidget(header);
    column->addWidget(SheetParts::divider(this));

    auto *scroll = new QScrollArea(this);
    // The content follows the width of the viewport, which is why the horizontal scroll bar can be
    // off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(22);
    m_form = new VaultCreateForm(m_manager, content);
    stack->addWidget(m_form);
    m_list = new VaultListSection(m_manager, content);
    stack->addWidget(m_list);
    // Takes up spare height, so that the form and the list stay together at the top.
    stack->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    connect(m_list, &VaultListSection::passwordRequested, this, &SecureVaultView::askForPassword);
    connect(m_list, &VaultListSection::removalRequested, this, &SecureVaultView::askToRemove);
}

SecureVaultView *SecureVaultView::openOver(QWidget *window)
{
    // Direct children only: a vault window belonging to another dialog inside this window does not
    // count.
    const QList<SecureVaultView *> open = window->findChildren<SecureVaultView *>(Qt::FindDirectChildrenOnly);
    return open.isEmpty() ? nullptr : open.first();
}

SecureVaultView *SecureVaultView::present(QWidget *window)
{
    if (SecureVaultView *open = openOver(window)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *view = new SecureVaultView(SecureVaultManager::shared(), window);
    // The height leaves 40 pixels of the parent free but stays between 560 and 640. A parent 620
    // high gives 580, one 500 high gives 560, one 900 high gives 640.
    ModalSheet::open(*view, QSize(780, qMin(640, qMax(view->minimumHeight(), window->height() - 40))));
    return view;
}

void SecureVaultView::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A vault unmounted outside the app shows locked when the user comes back to the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_list->refresh();
}

void SecureVaultView::askForPassword(const VaultRecord &record)
{
    // One sheet at a time: the pointer is about to be replaced, and an earlier sheet would
    // otherwise stay open with nothing here referring to it.
    if (m_passwordSheet)
        m_passwordSheet->close();
    QPointer<SecureVaultManager> manager(&m_manager);
    m_passwordSheet = new VaultPasswordSheet(
        record.name,
        [manager, record](const QString &password) {
            if (manager)
                manager->unlock(record, password);
        },
        this);
    ModalSheet::open(*m_passwordSheet);
}

void SecureVaultView::askToRemove(const VaultRecord &record)
{
    // As with the password sheet, an earlier question goes before a new one takes its place.
    if (m_removal)
        m_removal->close();
    m_removal = new QMessageBox(QMessageBox::Warning, tr("Remove this vault from Corvalent?"),
        tr("Remove this vault from Corvalent?"), QMessageBox::NoButton, this);
    m_removal->setTextFormat(Qt::PlainText);
    m_removal->setInformativeText(tr("The encrypted vault folder will remain safely at its current location. Only its "
                                     "Corvalent entry and the password saved in the keyring are removed."));
    QPushButton *remove = m_removal->addButton(tr("Remove from Corvalent"), QMessageBox::DestructiveRole);
    QPushButton *cancel = m_removal->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Enter and Escape both land on Cancel, so a vault leaves the list only when the removal
    // button itself is pressed.
    m_removal->setDefaultButton(cancel);
    m_removal->setEscapeButton(cancel);
    QPointer<SecureVaultManager> manager(&m_manager);
    connect(remove, &QPushButton::clicked, this, [manager, record] {
        if (manager)
            manager->forget(record);
    });
    ModalSheet::open(*m_removal);
}
