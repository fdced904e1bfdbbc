/*
 * Lays out one vault as icon, texts, buttons and menu, all decided in the constructor from the
 * record and the optional mount point. The state derived there picks the icon, the status text and
 * the buttons. Clicks and menu entries are wired straight to the row's own signals, so the row
 * holds no logic for carrying them out.
 */
#include "vault/VaultRow.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "views/common/ProminentButton.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A mount point outweighs the keyring flag: a mounted vault is unlocked even if its password is in
// the keyring. Without one, the flag chooses between the two locked states.
VaultRow::VaultRow(const VaultRecord &record, const std::optional<QString> &mountPoint, QWidget *parent)
    : VaultCard(Surface::faint, 12, parent)
    , m_record(record)
    , m_state(mountPoint ? State::unlocked
                         : (record.usesKeychainUnlock ? State::lockedWithKeyring : State::lockedWithPassword))
{
    const bool unlocked = m_state == State::unlocked;
    const QColor tint = unlocked ? ColorPalette::green : ColorPalette::indigo;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(13);
    const int iconSize = QFontMetrics(TextStyles::font(TextStyle::title3)).height();
    QLabel *icon = VaultViewParts::symbol(
        unlocked ? QStringLiteral("lock.open.fill") : QStringLiteral("lock.fill"), iconSize, tint, this);
    icon->setObjectName(QStringLiteral("vaultStateIcon"));
    icon->setFixedWidth(28);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    QLabel *name = SheetParts::label(record.name, TextStyle::body, QFont::DemiBold, false, this);
    name->setObjectName(QStringLiteral("vaultName"));
    name->setWordWrap(true);
    text->addWidget(name);
    auto *path = new VaultPathLabel(this);
    path->setObjectName(QStringLiteral("vaultPath"));
    path->setFont(TextStyles::font(TextStyle::caption));
    path->setForegroundRole(QPalette::PlaceholderText);
    path->setFullText(record.imagePath);
    text->addWidget(path);
    // A long mount point is cut in the middle, as the folder above it.
    m_status = new VaultPathLabel(this);
    m_status->setObjectName(QStringLiteral("vaultStatus"));
    m_status->setFont(TextStyles::font(TextStyle::caption));
    if (unlocked) {
        ThemedTints::text(*m_status, ColorPalette::green);
        // The mount point can be dereferenced here because the unlocked state is set only when it
        // holds a value.
        m_status->setFullText(tr("Unlocked at %1").arg(*mountPoint));
    } else {
        m_status->setForegroundRole(QPalette::PlaceholderText);
        m_status->setFullText(m_state == State::lockedWithKeyring ? tr("Locked · Password in the keyring")
                                                                  : tr("Locked · Password required"));
    }
    text->addWidget(m_status);
    row->addLayout(text, 1);
    row->addSpacing(8);

    // The accent is the palette's own: an invalid tint makes the button take the highlight in force.
    const QColor accent;
    switch (m_state) {
    case State::lockedWithKeyring:
        // The click is connected to another signal, which takes no arguments, so the button's
        // checked flag is dropped on the way.
        connect(addButton(tr("Unlock from Keyring"), true, accent), &QPushButton::clicked, this,
            &VaultRow::unlockFromKeyringRequested);
        break;
    case State::lockedWithPassword:
        connect(addButton(tr("Unlock…"), true, accent), &QPushButton::clicked, this,
            &VaultRow::unlockWithPasswordRequested);
        break;
    // The only state with two buttons. The order of the calls is their order on screen, so Open
    // stands left of Lock.
    case State::unlocked:
        connect(addButton(tr("Open"), false, {}), &QPushButton::clicked, this, &VaultRow::openRequested);
        connect(addButton(tr("Lock"), true, ColorPalette::rose), &QPushButton::clicked, this, &VaultRow::lockRequested);
        break;
    }
    // addButton only collects the buttons; they enter the layout here, after the texts and before
    // the menu button.
    for (QPushButton *button : std::as_const(m_buttons))
        row->addWidget(button);

    m_menuButton = new QToolButton(this);
    m_menuButton->setAutoRaise(true);
    // The menu opens on a plain press, as the button has no action of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setIconSize(QSize(18, 18));
    ThemedTints::symbol(*m_menuButton, QStringLiteral("ellipsis.circle"), QPalette::ButtonText);
    m_menuButton->setToolTip(tr("More"));
    m_menuButton->setAccessibleName(tr("More"));
    // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
    // along with the row.
    m_menu = new QMenu(m_menuButton);
    m_menu->addAction(tr("Show in File Manager"), this, &VaultRow::showInFileManagerRequested);
    m_menu->addSeparator();
    m_menu->addAction(tr("Remove from Corvalent…"), this, &VaultRow::removeRequested);
    m_menuButton->setMenu(m_menu);
    row->addWidget(m_menuButton);
}

// Gives the uncut text, even when the label has room for only a shortened one.
QString VaultRow::statusText() const
{
    return m_status->fullText();
}

// Creates a button as a child of the row and records it in m_buttons, leaving its placing and its
// click to the constructor. The tint counts only for a prominent button; a plain one ignores it.
QPushButton *VaultRow::addButton(const QString &title, bool prominent, const QColor &tint)
{
    QPushButton *button = prominent ? static_cast<QPushButton *>(VaultViewParts::prominentButton(title, tint, this))
                                    : VaultViewParts::plainButton(title, this);
    m_buttons.append(button);
    return button;
}
