/*
 * Shows the model's saved profiles as a column of rows and hands clicks back to the model, never
 * changing a profile itself. The constructor builds the fixed parts: a header, and a two-page
 * stack with the empty note and the scrolling rows. From then on the model's changed() signal runs
 * refresh(), which compares a text of the current state with that of the last build and, if they
 * differ, deletes the rows and has makeRow() build new ones. Row buttons and menu actions carry
 * their own copy of the profile into the model's calls.
 */
#include "connections/SavedServersList.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "connections/ConnectServerSheetModel.h"
#include "connections/SavedSSHConnectionsStore.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Profile names and addresses are free text. QLabel's default AutoText guesses the format, so a
// name holding HTML tags would be drawn as rich text; PlainText shows it letter for letter.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A row's menu on right click; the row itself is a plain frame.
QColor selectionWash()
{
    QColor wash = ColorPalette::indigo;
    // Alpha 36 of 255 is about 14% opacity, so the background shows through. The painted row and
    // the selected address's text colour both take the wash from here and so stay in step.
    wash.setAlpha(36);
    return wash;
}

// A saved server's row; the selected one on a violet wash. Painted rather than styled by a style
// sheet, which would keep the row's texts in the colours of the theme it was made in.
class ProfileRow : public QFrame {
public:
    using QFrame::QFrame;
    // A child of the row, deleted with it; null until makeRow() sets it, hence the check before
    // popup().
    QMenu *menu = nullptr;
    // Set before the row is shown; a later change would need an update(), as assigning a plain
    // bool repaints nothing.
    bool selected = false;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (menu)
            menu->popup(event->globalPos());
    }
    void paintEvent(QPaintEvent *event) override
    {
        // The wash goes first so that the frame is drawn over it; child widgets paint later, on
        // top of both.
        if (selected) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(selectionWash());
            painter.drawRoundedRect(QRectF(rect()), 9, 9);
        }
        QFrame::paintEvent(event);
    }
};

} // namespace

// The model must not be null, as the refresh() at the end already reads its store and state. The
// column only keeps the pointer and never deletes it.
SavedServersList::SavedServersList(ConnectServerSheetModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(235);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 14, 0, 0);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    auto *icon = new QLabel(this);
    ThemedTints::symbol(*icon, QStringLiteral("network.badge.shield.half.filled"), 16, QPalette::Text);
    header->addWidget(icon);
    auto *title = new QLabel(tr("Saved SSH"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    header->addStretch();
    auto *plus = new QToolButton(this);
    plus->setObjectName(QStringLiteral("newConnectionButton"));
    plus->setAutoRaise(true);
    // Without the symbol the button would be blank, so a text plus takes its place.
    if (Symbols::exists(QStringLiteral("plus")))
        ThemedTints::symbol(*plus, QStringLiteral("plus"), QPalette::Text);
    else
        plus->setText(QStringLiteral("+"));
    plus->setToolTip(tr("New connection"));
    connect(plus, &QToolButton::clicked, m_model, &ConnectServerSheetModel::startNewConnection);
    header->addWidget(plus);
    layout->addLayout(header);

    m_stack = new QStackedWidget(this);
    auto *empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("noSavedServers"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(8, 8, 8, 8);
    emptyLayout->addStretch();
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    ThemedTints::symbol(*emptyIcon, QStringLiteral("externaldrive.badge.plus"), 32, QPalette::PlaceholderText);
    emptyLayout->addWidget(emptyIcon);
    auto *emptyTitle = new QLabel(tr("No Saved Servers"), empty);
    emptyTitle->setFont(headline);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    auto *emptyText = new QLabel(tr("Connect once and save the profile for one-click reconnect."), empty);
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    // Page 0 of the stack; the scroll area added below becomes page 1. refresh() selects them by
    // these numbers, so the order of the two addWidget() calls matters.
    m_stack->addWidget(empty);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always present, the rows keep the same width whether or not they overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("savedServerRows"));
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(8, 0, 8, 8);
    m_rows->setSpacing(5);
    // This stretch must stay the last item: it pushes the rows to the top, and refresh() counts on
    // it when it clears and refills the layout.
    m_rows->addStretch();
    scroll->setWidget(rows);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    connect(m_model, &ConnectServerSheetModel::changed, this, &SavedServersList::refresh);
    // The stored state text starts empty while a built one begins with "idle|" or "busy|", so this
    // first call cannot return early and does fill the column.
    refresh();
}

void SavedServersList::refresh()
{
    const QList<SavedSSHConnection> &profiles = m_model->store().profiles();
    // Built from the same sources as the rows: idle, nothing selected and two profiles give
    // "idle||{...}|{...}". Any further state a row comes to display must be added here, or a
    // change of it would leave the old rows standing.
    QString state = m_model->isConnecting() ? QStringLiteral("busy|") : QStringLiteral("idle|");
    state += m_model->selectedProfileID() ? m_model->selectedProfileID()->toString() : QString();
    for (const SavedSSHConnection &profile : profiles)
        state += QLatin1Char('|') + QString::fromUtf8(QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
    // Returning here keeps the existing row widgets alive, along with a menu open on one of them.
    if (state == m_shownState)
        return;
    m_shownState = state;

    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. With three rows the count runs 4, 3, 2, 1 and only the stretch is left.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // insertWidget() puts row i before the stretch and gives the parentless row its parent, the
    // scroll area's content widget.
    for (int i = 0; i < profiles.size(); ++i)
        m_rows->insertWidget(i, makeRow(i));
    m_stack->setCurrentIndex(profiles.isEmpty() ? 0 : 1);
}

QWidget *SavedServersList::makeRow(int index)
{
    // A copy, because the lambdas below outlive this call while the store's list may change. A row
    // acts on the profile as it was when built.
    const SavedSSHConnection profile = m_model->store().profiles().at(index);
    // An empty optional equals no id, so with nothing selected no row is highlighted.
    const bool selected = m_model->selectedProfileID() == profile.id;
    const bool busy = m_model->isConnecting();

    auto *row = new ProfileRow;
    row->setObjectName(QStringLiteral("savedServerRow"));
    row->setProperty("profileID", profile.id);
    row->setProperty("selected", selected);
    row->selected = selected;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *open = new QPushButton(row);
    open->setObjectName(QStringLiteral("loadProfileButton"));
    open->setFlat(true);
    auto *openLayout = new QHBoxLayout(open);
    openLayout->setContentsMargins(0, 0, 0, 0);
    openLayout->setSpacing(8);
    auto *symbol = new QLabel(open);
    symbol->setObjectName(QStringLiteral("profileSymbol"));
    const QString symbolName = profile.connectsAutomatically ? QStringLiteral("bolt.horizontal.circle.fill")
                                                             : QStringLiteral("network.badge.shield.half.filled");
    symbol->setProperty("symbol", symbolName);
    ThemedTints::symbol(
        *symbol, symbolName, 16, profile.connectsAutomatically ? ColorPalette::amber : ColorPalette::teal);
    openLayout->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = plainLabel(profile.name, open);
    name->setObjectName(QStringLiteral("profileName"));
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    texts->addWidget(name);
    auto *address = plainLabel(profile.displayAddress(), open);
    address->setObjectName(QStringLiteral("profileAddress"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Two points below the label's own size but at least 7: 10 gives 8, and 8 gives 7 rather than
    // 6. A font sized in pixels reports -1 and also gets 7.
    mono.setPointSizeF(qMax(7.0, address->font().pointSizeF() - 2));
    address->setFont(mono);
    address->setForegroundRole(QPalette::PlaceholderText);
    if (selected) {
        // Secondary text on the selection's wash, darker (or lighter) than on the list.
        address->setForegroundRole(QPalette::WindowText);
        ThemedTints::textOnWash(*address, QPalette::PlaceholderText, selectionWash());
    }
    texts->addWidget(address);
    openLayout->addLayout(texts);
    openLayout->addStretch();
    // QPushButton takes its size hint from its own text and icon, not from the labels laid out
    // inside it, so the height is set by hand. Labels of 17 and 13 give 36: both texts, the
    // spacing of 2 and 4 to spare.
    open->setMinimumHeight(name->sizeHint().height() + address->sizeHint().height() + 6);
    layout->addWidget(open, 1);
    connect(open, &QPushButton::clicked, m_model, [model = m_model, profile] { model->loadProfile(profile); });

    auto *reconnect = new QToolButton(row);
    reconnect->setObjectName(QStringLiteral("reconnectButton"));
    reconnect->setAutoRaise(true);
    // While an attempt runs, only the selected row shows the hourglass, though the button is
    // disabled in every row.
    const QString reconnectSymbol = busy && selected ? QStringLiteral("hourglass") : QStringLiteral("play.circle.fill");
    reconnect->setProperty("symbol", reconnectSymbol);
    ThemedTints::symbol(*reconnect, reconnectSymbol, ColorPalette::green);
    reconnect->setToolTip(tr("Reconnect"));
    reconnect->setEnabled(!busy);
    layout->addWidget(reconnect);
    connect(reconnect, &QToolButton::clicked, m_model, [model = m_model, profile] { model->connect(profile); });

    row->menu = new QMenu(row);
    row->menu->addAction(tr("Edit"), m_model, [model = m_model, profile] { model->loadProfile(profile); });
    QAction *again
        = row->menu->addAction(tr("Reconnect"), m_model, [model = m_model, profile] { model->connect(profile); });
    // One attempt at a time: the menu's reconnect waits like the button.
    again->setEnabled(!busy);
    row->menu->addSeparator();
    // The row stays until a later refresh() finds the profile gone from the store.
    row->menu->addAction(tr("Remove…"), m_model, [model = m_model, profile] { model->requestRemoval(profile); });
    return row;
}

#include "moc_SavedServersList.cpp"
