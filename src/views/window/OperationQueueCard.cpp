/*
 * Draws the queue as a tinted card: a header with the status and a Pause or Resume button, then
 * one row per queued operation. `refresh` reads the queue and reconciles the rows by operation id,
 * creating missing ones with `makeRow` and updating each through `showRow`. Buttons call the queue
 * directly and leave the card as it is, so a result becomes visible only with the next `refresh`.
 * The card does not subscribe to the queue; its owner has to call `refresh` when the queue
 * changes.
 */
#include "views/window/OperationQueueCard.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "core/FileOperationQueue.h"
#include "views/window/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int rowSymbolSize = 13;

// The card's violet wash, which its texts and symbols are made to read on.
QColor cardWash()
{
    QColor fill = ColorPalette::indigo;
    fill.setAlphaF(0.07f);
    return fill;
}

// Gives the text colour together with the wash behind it, so widgets placed on the card should get
// their colour here rather than from the plain palette.
void setTextColor(QWidget *widget, const ThemedTints::SymbolColor &color)
{
    ThemedTints::textOnWash(*widget, color, cardWash());
}

} // namespace

OperationQueueCard::OperationQueueCard(FileOperationQueue &queue, QWidget *parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_status(new QLabel(this))
    , m_pause(new QPushButton(this))
{
    setObjectName(QStringLiteral("operationQueueCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *symbol = new QLabel(this);
    const QFont headline = TextStyles::font(TextStyle::headline);
    ThemedTints::symbol(*symbol, QStringLiteral("list.number"), QFontMetrics(headline).height(), ColorPalette::indigo);
    auto *title = new QLabel(tr("Operation Queue"), this);
    title->setFont(headline);
    setTextColor(title, ColorPalette::indigo);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch(1);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(TextStyles::font(TextStyle::caption, QFont::DemiBold));
    header->addWidget(m_status);
    m_pause->setAutoDefault(false);
    header->addWidget(m_pause);
    column->addLayout(header);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(10);
    column->addLayout(m_rowsLayout);

    // The button's text is not flipped here; `refresh` sets it from the queue's paused state, so
    // the two cannot drift apart.
    connect(m_pause, &QPushButton::clicked, &m_queue, &FileOperationQueue::togglePaused);
    refresh();
}

// Builds the widgets of one row without text or state, which `showRow` fills in. A `Row` only
// points to its widgets: copying it is cheap, and deleting `row.widget` deletes the labels and
// buttons inside it.
OperationQueueCard::Row OperationQueueCard::makeRow(const QUuid &id)
{
    Row row;
    row.id = id;
    row.widget = new QWidget(this);
    auto *layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    const QFont caption = TextStyles::font(TextStyle::caption);
    row.symbol = new QLabel(row.widget);
    row.title = new QLabel(row.widget);
    // Titles are shown literally; with automatic detection, a title that looks like markup would
    // be rendered as rich text.
    row.title->setTextFormat(Qt::PlainText);
    row.title->setFont(caption);
    // Ignoring the title's width hint keeps a long title from widening the card; it gets whatever
    // space the rest of the row leaves.
    row.title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.runningText = new QLabel(tr("Running"), row.widget);
    row.runningText->setFont(caption);
    setTextColor(row.runningText, ColorPalette::indigo);
    layout->addWidget(row.symbol);
    layout->addWidget(row.title, 1);
    layout->addWidget(row.runningText);
    // The handler outlives this call, so it copies the id and the action. Its parameter type is
    // `auto` because each button passes a different lambda.
    const auto button = [&](const char *symbol, const QString &help, auto action) {
        auto *b = new QToolButton(row.widget);
        b->setAutoRaise(true);
        b->setIconSize(QSize(12, 12));
        ThemedTints::symbol(*b, QLatin1String(symbol), QPalette::WindowText);
        b->setToolTip(help);
        b->setAccessibleName(help);
        // The id, never a copy of the entry: the queue judges the entry as it is now.
        connect(b, &QToolButton::clicked, this, [this, id, action] { action(m_queue, id); });
        layout->addWidget(b);
        return b;
    };
    row.up = button("chevron.up", tr("Move up"), [](FileOperationQueue &q, const QUuid &id) { q.move(id, true); });
    row.down
        = button("chevron.down", tr("Move down"), [](FileOperationQueue &q, const QUuid &id) { q.move(id, false); });
    row.remove = button("xmark", tr("Remove"), [](FileOperationQueue &q, const QUuid &id) { q.cancel(id); });
    return row;
}

void OperationQueueCard::showRow(Row &row, const QString &title, bool running)
{
    row.title->setText(title);
    // The symbol is set again only when the state flips. The null pixmap test covers a new row,
    // which has no symbol yet even if its flag already matches.
    if (row.running != running || row.symbol->pixmap().isNull()) {
        row.running = running;
        const int size = rowSymbolSize;
        if (running)
            ThemedTints::symbol(*row.symbol, QStringLiteral("arrow.triangle.2.circlepath"), size, ColorPalette::indigo);
        else
            ThemedTints::symbol(*row.symbol, QStringLiteral("clock"), size, QPalette::PlaceholderText);
    }
    // A running row shows its text and a waiting row its three buttons, never both.
    row.runningText->setVisible(running);
    for (QToolButton *button : { row.up, row.down, row.remove })
        button->setVisible(!running);
}

// Safe to call at any time and repeatedly: with an unchanged queue it sets the same texts again
// and neither creates nor moves a row.
void OperationQueueCard::refresh()
{
    const bool paused = m_queue.isPaused();
    if (paused) {
        m_status->setText(tr("Paused"));
        setTextColor(m_status, ColorPalette::amber);
    } else {
        m_status->setText(tr("%1 / %2 running · %3 waiting")
                              .arg(m_queue.runningCount())
                              .arg(FileOperationQueue::maximumConcurrentOperations)
                              .arg(m_queue.queuedCount()));
        setTextColor(m_status, QPalette::PlaceholderText);
    }
    // Kept apart from the label so that `statusIsWarning` need not infer it from a translated text
    // or a colour.
    m_statusIsWarning = paused;
    m_pause->setText(paused ? tr("Resume") : tr("Pause"));

    // Rows keyed by id: an entry keeps its widgets while it stays in the queue.
    const QList<QueuedFileOperation> &operations = m_queue.operations();
    QList<Row> rows;
    // Rows still wanted move from `m_rows` to `rows` in queue order, so the remainder of `m_rows`
    // is exactly what has left the queue.
    for (const QueuedFileOperation &operation : operations) {
        const auto kept
            = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.id == operation.id; });
        Row row;
        if (kept != m_rows.end()) {
            row = *kept;
            m_rows.erase(kept);
        } else {
            row = makeRow(operation.id);
        }
        showRow(row, operation.title, operation.state == QueuedOperationState::running);
        rows << row;
    }
    // Later: the row's own button may be the one being pressed.
    for (const Row &gone : std::as_const(m_rows)) {
        // Taken out of the layout at once, since the index check below would otherwise still count
        // the departing row.
        m_rowsLayout->removeWidget(gone.widget);
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    m_rows = rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        // This layout holds nothing but rows, so index and position are equal. When B moves up in
        // A, B, C, it is found at 1 instead of 0 and reinserted there; A and C then already match.
        if (m_rowsLayout->indexOf(m_rows[i].widget) != i) {
            m_rowsLayout->removeWidget(m_rows[i].widget);
            m_rowsLayout->insertWidget(i, m_rows[i].widget);
        }
    }
}

QString OperationQueueCard::statusText() const
{
    return m_status->text();
}

bool OperationQueueCard::statusIsWarning() const
{
    return m_statusIsWarning;
}

QString OperationQueueCard::rowTitle(int row) const
{
    // The accessors from here on require an index from 0 to one below the number of rows; `at`
    // does not accept anything else.
    return m_rows.at(row).title->text();
}

QString OperationQueueCard::rowStateText(int row) const
{
    return m_rows.at(row).running ? m_rows.at(row).runningText->text() : QString();
}

QToolButton *OperationQueueCard::moveUpButton(int row) const
{
    // The button exists for a running row too but is hidden, so callers get null, as they do for
    // the other two buttons, and must check for it.
    return m_rows.at(row).running ? nullptr : m_rows.at(row).up;
}

QToolButton *OperationQueueCard::moveDownButton(int row) const
{
    return m_rows.at(row).running ? nullptr : m_rows.at(row).down;
}

QToolButton *OperationQueueCard::removeButton(int row) const
{
    return m_rows.at(row).running ? nullptr : m_rows.at(row).remove;
}

void OperationQueueCard::paintEvent(QPaintEvent *)
{
    // The same wash the text colours were chosen against; painting another fill here would undo
    // their contrast.
    const QColor fill = cardWash();
    QColor border = ColorPalette::indigo;
    border.setAlphaF(0.25f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
}

#include "moc_OperationQueueCard.cpp"
