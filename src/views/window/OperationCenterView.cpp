/*
 * Builds the operation centre dialog and keeps it in step with the progress centre and the
 * operation queue. Change signals from both arrive at `changed`, which either calls `refresh` or,
 * while the pace timer runs, only marks a refresh as pending. `refresh` reads both sources afresh,
 * picks the empty page or the list, and matches the existing row widgets to the activities by id,
 * so widgets survive from one refresh to the next. Button presses go straight to the progress
 * centre or close the dialog; they never edit the rows here.
 */
#include "views/window/OperationCenterView.h"

#include "app/ColorPalette.h"
#include "app/PaletteFollower.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/OperationActivityRow.h"
#include "views/window/OperationQueueCard.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// The header's symbol on a rounded square of the accent at opacity 0.12.
QPixmap headerIcon(const QFont &font, qreal ratio, const QPalette &palette)
{
    constexpr int frame = 30;
    const int symbol = QFontMetrics(font).height();
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below stays in
    // logical units: at ratio 2 it holds 60 x 60 pixels but is still painted as 30 x 30.
    QPixmap pixmap(QSize(frame, frame) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // This fill is used twice: painted as the tile, and laid over the palette's surface to choose
    // the symbol's ink. A change to its opacity therefore also changes which ink is picked.
    QColor fill = ColorPalette::indigo;
    fill.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, frame, frame), 9, 9);
    const int offset = (frame - symbol) / 2;
    // The symbol reads on its tile in the theme in force.
    const QColor ink = ReadableColors::on(ColorPalette::indigo,
        ReadableColors::laidOver(fill, ReadableColors::worstSurface(palette)), ReadableColors::symbolContrast);
    painter.drawPixmap(
        offset, offset, Symbols::pixmap(QStringLiteral("list.bullet.rectangle.portrait.fill"), symbol, ink, ratio));
    return pixmap;
}

QWidget *emptyState(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("operationCenterEmptyState"));
    auto *layout = new QVBoxLayout(panel);
    // Equal stretches above and below the texts keep them centred vertically at whatever height
    // the dialog has.
    layout->addStretch(1);
    auto *symbol = new QLabel(panel);
    ThemedTints::symbol(*symbol, QStringLiteral("tray"), 40, QPalette::PlaceholderText);
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto *title = SheetParts::label(
        OperationCenterView::tr("No file operations yet"), TextStyle::title3, QFont::DemiBold, false, panel);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *description = SheetParts::label(
        OperationCenterView::tr("Copy, move, delete, compress, or extract files to see progress here."),
        TextStyle::callout, QFont::Normal, true, panel);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);
    return panel;
}

} // namespace

OperationCenterView::OperationCenterView(ProgressCenter &progress, FileOperationQueue &queue, QWidget *parent)
    : QDialog(parent)
    , m_progress(progress)
    , m_queue(queue)
{
    setObjectName(QStringLiteral("operationCenter"));
    setWindowTitle(tr("Operation Center"));
    setMinimumSize(510, 390);
    resize(570, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 18, 18, 18);
    header->setSpacing(12);
    auto *icon = new QLabel(this);
    // The icon is a finished image drawn for one palette and pixel ratio, so the drawing is passed
    // on as a callback that reads both from the label when it runs.
    followPalette(*icon, "tile", [icon] {
        icon->setPixmap(headerIcon(TextStyles::font(TextStyle::title2), icon->devicePixelRatioF(), icon->palette()));
    });
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SheetParts::label(tr("Operation Center"), TextStyle::title3, QFont::DemiBold, false, this));
    texts->addWidget(
        SheetParts::label(tr("Monitor file operations, cancel safely, and undo the latest completed operation."),
            TextStyle::caption, QFont::Normal, true, this));
    header->addLayout(texts);
    header->addStretch(1);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(20, 20));
    ThemedTints::symbol(*m_close, QStringLiteral("xmark.circle.fill"), QPalette::PlaceholderText);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(SheetParts::divider(this));

    m_body = new QStackedWidget(this);
    // The order of the pages matters: `refresh` selects them by index, 0 for the empty state and 1
    // for the scrolling list.
    m_emptyState = emptyState(m_body);
    m_body->addWidget(m_emptyState);
    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(10);
    // The card holds index 0 of the list layout for good, even while hidden, and the stretch stays
    // last. `refresh` relies on this when it places activity row i at index i + 1.
    m_card = new OperationQueueCard(queue, m_list);
    m_listLayout->addWidget(m_card);
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);
    column->addWidget(SheetParts::divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    QLabel *note = SheetParts::label(tr("The latest 20 operations are kept until you clear them or close Corvalent."),
        TextStyle::caption2, QFont::Normal, true, this);
    note->setWordWrap(true);
    footer->addWidget(note, 1);
    m_clear = new QPushButton(tr("Clear Completed"), this);
    // Push buttons in a dialog are auto-default, so with focus here Enter would clear the list;
    // switched off, Enter stays with Done.
    m_clear->setAutoDefault(false);
    footer->addWidget(m_clear);
    m_done = new QPushButton(tr("Done"), this);
    m_done->setDefault(true);
    footer->addWidget(m_done);
    column->addLayout(footer);

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_clear, &QPushButton::clicked, &m_progress, &ProgressCenter::clearFinishedActivities);
    connect(&m_progress, &ProgressCenter::activitiesChanged, this, &OperationCenterView::changed);
    connect(&m_queue, &FileOperationQueue::changed, this, &OperationCenterView::changed);
    m_pace.setSingleShot(true);
    m_pace.setInterval(refreshInterval);
    // If nothing came in during the interval, the timer is left stopped, and the next change is
    // shown without delay.
    connect(&m_pace, &QTimer::timeout, this, [this] {
        if (m_pending)
            refresh();
    });
    // Has to come last: `refresh` uses the stack, the card, the list layout and the Clear button,
    // which must all exist by then.
    refresh();
}

void OperationCenterView::registerToolbarButton()
{
    MainWindowToolbar::registerTool({ tr("Operation Center"), QStringLiteral("list.bullet.rectangle.portrait"),
        tr("Show file operations"), {}, [](ContentView &window) { window.openOperationCenter(); } });
}

// With changes at 0, 30 and 60 ms, the first refreshes at once, the other two only set the flag,
// and the timeout at about 100 ms shows both in one refresh, which starts the next interval.
void OperationCenterView::changed()
{
    if (m_pace.isActive()) {
        m_pending = true;
        return;
    }
    refresh();
}

void OperationCenterView::refresh()
{
    // The flag is cleared and the timer restarted before anything is read, so a direct call also
    // counts as the paced one and the next gathered change waits a full interval.
    m_pending = false;
    m_pace.start();
    const QList<FileOperationActivity> &activities = m_progress.activities();
    const bool queueEmpty = m_queue.operations().isEmpty();
    m_body->setCurrentIndex(activities.isEmpty() && queueEmpty ? 0 : 1);
    // An empty queue only hides the card. Its old rows stay in it until the queue holds something
    // again and the card's own `refresh` drops them.
    m_card->setVisible(!queueEmpty);
    if (!queueEmpty)
        m_card->refresh();

    // Rows keyed by activity id, in list order after the card.
    QList<OperationActivityRow *> rows;
    // Each row that finds its activity is taken out of `m_rows`, so whatever is left there after
    // the loop belongs to activities that are gone.
    for (const FileOperationActivity &activity : activities) {
        const auto kept = std::find_if(
            m_rows.begin(), m_rows.end(), [&](OperationActivityRow *r) { return r->activity().id == activity.id; });
        OperationActivityRow *row = nullptr;
        if (kept != m_rows.end()) {
            row = *kept;
            m_rows.erase(kept);
        } else {
            row = new OperationActivityRow(m_progress, m_list);
        }
        row->setActivity(activity, activity.id == activities.constFirst().id);
        rows << row;
    }
    // Later: the row's own button may be the one being pressed.
    for (OperationActivityRow *gone : std::as_const(m_rows)) {
        // Removing the row from the layout now, not at deletion, keeps the indices used below
        // correct; hiding it covers the time until the event loop deletes it.
        m_listLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_rows = rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Only misplaced rows move. With A and B at 1 and 2, a new N is not in the layout (-1), so
        // it goes in at 1; A and B slide to 2 and 3, already match, and are left alone.
        if (m_listLayout->indexOf(m_rows[i]) != i + 1) {
            m_listLayout->removeWidget(m_rows[i]);
            m_listLayout->insertWidget(i + 1, m_rows[i]);
        }
        m_rows[i]->show();
    }

    // A list that is empty or holds running activities only leaves the button disabled.
    m_clear->setEnabled(std::any_of(activities.begin(), activities.end(),
        [](const FileOperationActivity &a) { return a.state != FileOperationActivityState::running; }));
}

bool OperationCenterView::showsEmptyState() const
{
    return m_body->currentWidget() == m_emptyState;
}

OperationQueueCard *OperationCenterView::queueCard() const
{
    // `isHidden` reports an explicit hide, so the answer is right even before the dialog is on
    // screen, when `isVisible` would still be false.
    return m_card->isHidden() ? nullptr : m_card;
}

QList<OperationActivityRow *> OperationCenterView::rows() const
{
    return m_rows;
}

#include "moc_OperationCenterView.cpp"
