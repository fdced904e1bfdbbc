/*
 * Shows one file operation as a card: badge, headline, state line, start time, progress, chips and
 * one button. The owner pushes each new snapshot through setActivity, which stores it and derives
 * everything else, including the single action the button offers. A click passes that action to
 * the ProgressCenter by the activity's id and changes nothing in the row; the result shows with
 * the next setActivity. Colours are fitted to the surface behind them, so the badge, which is a
 * finished pixmap, is redrawn when the palette changes.
 */
#include "views/window/OperationActivityRow.h"

#include "app/ColorPalette.h"
#include "app/PaletteFollower.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "core/ProgressCenter.h"
#include "views/panels/FlowLayout.h"
#include "views/window/SheetParts.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int badgeSize = 28;
constexpr int symbolSize = 15;
constexpr int chipSymbolSize = 10;

// One line cut in the middle when it does not fit; `text()` keeps the whole line.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of zero lets the layout squeeze the label below its full text, which is what
    // makes the eliding take effect.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // Cut at paint time for the width at hand, so a resize needs no new text. QLabel's own
        // drawing is bypassed, and with it its alignment and rich text.
        painter.drawText(
            rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, width()));
    }
};

QColor secondaryColor(const QWidget &widget)
{
    return widget.palette().color(QPalette::PlaceholderText);
}

// The card's wash: violet while its operation runs, else a faint one of the text colour.
QColor cardWash(const QPalette &palette, bool running)
{
    // Used by both the card's paintEvent and the chips, so the background a chip assumes for its
    // contrast is the one really painted beneath it.
    QColor wash = running ? ColorPalette::indigo : palette.color(QPalette::WindowText);
    wash.setAlphaF(running ? 0.07f : 0.035f);
    return wash;
}

} // namespace

// A label with a symbol on a capsule of its colour at opacity 0.1.
class OperationActivityRow::Chip : public QWidget {
public:
    Chip(const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        setFont(TextStyles::font(TextStyle::caption2));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString symbol() const { return m_symbol; }
    QString text() const { return m_text; }

    // `color` invalid: the secondary label colour. `onRunningCard`: lies on a running card's wash.
    void set(const QString &text, const QColor &color, bool onRunningCard)
    {
        // Progress updates arrive often while most chips stay the same; an unchanged chip skips
        // its repaint.
        if (text == m_text && color == m_color && onRunningCard == m_onRunningCard)
            return;
        const bool resized = text.size() != m_text.size();
        m_text = text;
        m_color = color;
        m_onRunningCard = onRunningCard;
        if (resized)
            updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The width is margin 7, symbol 10, gap 4, text, margin 7: a text 40 pixels wide gives 68.
        // paintEvent uses the same numbers, so change them together.
        return QSize(7 + chipSymbolSize + 4 + metrics.horizontalAdvance(m_text) + 7, metrics.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The fallback is resolved at each paint, so a chip without a colour of its own follows
        // the theme.
        const QColor color = m_color.isValid() ? m_color : secondaryColor(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = color;
        fill.setAlphaF(0.1f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // Its symbol and text read on the chip's own wash over the card, in the theme in force.
        const QColor behind = ReadableColors::laidOver(fill,
            ReadableColors::laidOver(cardWash(palette(), m_onRunningCard), ReadableColors::worstSurface(palette())));
        // The symbol needs only the symbol contrast, while the text below is fitted with the
        // default of ReadableColors::on.
        painter.drawPixmap(7, (height() - chipSymbolSize) / 2,
            Symbols::readablePixmap(
                m_symbol, chipSymbolSize, color, behind, ReadableColors::symbolContrast, devicePixelRatioF()));
        painter.setPen(ReadableColors::on(color, behind));
        painter.drawText(rect().adjusted(7 + chipSymbolSize + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_symbol;
    QString m_text;
    QColor m_color;
    bool m_onRunningCard = false;
};

OperationActivityRow::OperationActivityRow(ProgressCenter &progress, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_symbol(new QLabel(this))
    , m_headline(SheetParts::label({}, TextStyle::callout, QFont::DemiBold, false, this))
    , m_stateLine(new MiddleElidedLabel(this))
    , m_time(SheetParts::label({}, TextStyle::caption2, QFont::Normal, false, this))
    , m_bar(new QProgressBar(this))
    , m_spinner(new QProgressBar(this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("operationActivityRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_symbol->setFixedSize(badgeSize, badgeSize);
    header->addWidget(m_symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_headline->setWordWrap(true);
    // Room for two lines and 2 pixels more: with a line spacing of 18 that is 38. A longer
    // headline is cut off instead of stretching the card.
    m_headline->setMaximumHeight(2 * m_headline->fontMetrics().lineSpacing() + 2);
    // The detail can name a file, so a name that looks like markup must not be read as rich text
    // when the label is measured.
    m_stateLine->setTextFormat(Qt::PlainText);
    m_stateLine->setFont(TextStyles::font(TextStyle::caption));
    m_stateLine->setForegroundRole(QPalette::PlaceholderText);
    // Ignored makes the layout disregard the width of the text, so a long name takes the space
    // left over and doesn't widen the row.
    m_stateLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_headline);
    texts->addWidget(m_stateLine);
    header->addLayout(texts, 1);
    header->addSpacing(8);
    QFont timeFont = m_time->font();
    // Only the family is replaced; the size and weight of the caption style stay.
    timeFont.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    m_time->setFont(timeFont);
    // A tertiary text, fainter than the secondary one as far as it still reads on the card.
    followPalette(*m_time, "text", [this] {
        QColor tertiary = secondaryColor(*this);
        tertiary.setAlphaF(0.7f);
        QPalette timePalette = m_time->palette();
        const QColor readable = ReadableColors::onSurfaces(tertiary, timePalette);
        // setPalette announces a palette change of its own, so a colour that is already right is
        // left alone.
        if (timePalette.color(QPalette::Active, QPalette::WindowText) == readable)
            return;
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
            timePalette.setColor(group, QPalette::WindowText, readable);
        m_time->setPalette(timePalette);
    });
    header->addWidget(m_time, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // In thousandths, so the bar moves in finer steps than whole percents.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(8);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Highlight, ColorPalette::indigo);
    m_bar->setPalette(barPalette);
    // A short busy bar stands in for the small spinner Qt Widgets lacks.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 8);
    column->addWidget(m_bar);
    column->addWidget(m_spinner, 0, Qt::AlignLeft);

    auto *details = new QHBoxLayout;
    details->setSpacing(8);
    // The chips wrap rather than widen the sheet.
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(8, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // The order is fixed by refreshChips, which fills chip i with text i and picks colours by
    // index: 2 is the failures, 6 the cancellation request. Add or move an entry in both places.
    const char *chipSymbols[]
        = { "checklist", "checkmark", "exclamationmark", "internaldrive", "speedometer", "clock", "stop.fill" };
    for (const char *symbol : chipSymbols) {
        auto *chip = new Chip(QLatin1String(symbol), chips);
        // Hidden until refreshChips has a text for it, so an empty capsule doesn't show.
        chip->hide();
        m_chips << chip;
        flow->addWidget(chip);
    }
    details->addWidget(chips, 1);
    // Push buttons in a dialog are auto-default, so Enter could otherwise cancel or undo an
    // operation.
    m_button->setAutoDefault(false);
    m_button->hide();
    details->addWidget(m_button);
    column->addLayout(details);
    connect(m_button, &QPushButton::clicked, this, &OperationActivityRow::actionPressed);
}

QString OperationActivityRow::stateText(FileOperationActivityState state)
{
    // Without a default case, compilers can warn when a new state isn't handled; the return after
    // the switch covers values outside the enumeration.
    switch (state) {
    case FileOperationActivityState::running:
        return tr("In progress");
    case FileOperationActivityState::completed:
        return tr("Completed");
    case FileOperationActivityState::failed:
        return tr("Completed with errors");
    case FileOperationActivityState::cancelled:
        return tr("Cancelled");
    }
    return {};
}

void OperationActivityRow::setActivity(const FileOperationActivity &activity, bool isLatest)
{
    // Compared before m_activity is overwritten. The first call counts as a change, since the
    // badge has no pixmap yet.
    const bool stateChanged = !m_hasActivity || activity.state != m_activity.state
        || activity.cancellationRequested != m_activity.cancellationRequested;
    m_activity = activity;
    m_isLatest = isLatest;
    m_hasActivity = true;
    const bool running = activity.state == FileOperationActivityState::running;

    // A completion message, once there is one, takes the place of the title.
    m_headline->setText(activity.completionMessage.value_or(activity.title));
    // The detail names the item in hand: once the operation has ended, its outcome says more.
    m_stateLine->setText(running ? activity.detail.value_or(stateText(activity.state)) : stateText(activity.state));
    m_stateLine->update();
    m_time->setText(locale().toString(activity.startedAt.time(), QLocale::ShortFormat));
    // No fraction means the total isn't known: a running operation then shows the spinner instead
    // of the bar, and an ended one shows neither.
    const std::optional<double> fraction = activity.fraction();
    m_bar->setVisible(running && fraction.has_value());
    m_spinner->setVisible(running && !fraction.has_value());
    if (fraction)
        m_bar->setValue(int(*fraction * 1000));
    refreshChips();

    // The first match wins. A running operation can only be cancelled, and once that is requested
    // the button stays visible but disabled. Ended ones offer something only on the latest
    // activity, with Retry ahead of Undo: if both are possible, Undo isn't shown.
    if (running)
        m_action = activity.cancellationRequested ? Action::cancelling : Action::cancel;
    else if (isLatest && activity.canRetry)
        m_action = Action::retry;
    else if (isLatest && m_progress.canUndoActivity(activity.id))
        m_action = Action::undo;
    else
        m_action = Action::none;
    switch (m_action) {
    case Action::none:
        break;
    case Action::cancel:
        m_button->setText(tr("Cancel"));
        break;
    case Action::cancelling:
        m_button->setText(tr("Cancelling…"));
        break;
    case Action::retry:
        m_button->setText(tr("Retry"));
        break;
    case Action::undo:
        m_button->setText(tr("Undo"));
        break;
    }
    m_button->setVisible(m_action != Action::none);
    m_button->setEnabled(m_action != Action::cancelling);

    // The badge depends on the state, the cancellation request and the palette, so plain progress
    // updates don't redraw it. The card itself is repainted too, as its wash and border differ
    // between running and ended.
    if (stateChanged) {
        refreshSymbol();
        update();
    }
}

void OperationActivityRow::refreshChips()
{
    const FileOperationActivity &a = m_activity;
    // One reading of the clock serves both the rate and the remaining time, so the two chips
    // describe the same moment.
    const MonotonicTime now = m_progress.now();
    const bool running = a.state == FileOperationActivityState::running;
    // An entry without a value hides its chip. With 3 of 10 items done and 1 failed, the first
    // reads "3 / 10" and the third "1 failed", while a count of zero shows nothing.
    const std::optional<QString> texts[] = {
        a.totalCount >= 1 ? std::optional(QStringLiteral("%1 / %2").arg(a.completedCount).arg(a.totalCount))
                          : std::nullopt,
        a.succeededCount >= 1 ? std::optional(tr("%1 completed").arg(a.succeededCount)) : std::nullopt,
        a.failedCount >= 1 ? std::optional(tr("%1 failed").arg(a.failedCount)) : std::nullopt,
        a.byteProgressText(),
        // A rate measured against the clock keeps falling once the operation has ended.
        running ? a.transferRateText(now) : std::nullopt,
        running ? a.remainingTimeText(now) : std::nullopt,
        a.cancellationRequested ? std::optional(tr("Cancellation requested")) : std::nullopt,
    };
    for (int i = 0; i < m_chips.size(); ++i) {
        // The other chips get an invalid colour, which Chip turns into the secondary text colour.
        const QColor color = i == 2 ? ColorPalette::rose : i == 6 ? ColorPalette::amber : QColor();
        m_chips[i]->set(texts[i].value_or(QString()), color, running);
        m_chips[i]->setVisible(texts[i].has_value());
    }
}

void OperationActivityRow::refreshSymbol()
{
    switch (m_activity.state) {
    case FileOperationActivityState::running:
        m_symbolName = m_activity.cancellationRequested ? QStringLiteral("stop.circle.fill")
                                                        : QStringLiteral("arrow.triangle.2.circlepath");
        m_statusColor = ColorPalette::indigo;
        break;
    case FileOperationActivityState::completed:
        m_symbolName = QStringLiteral("checkmark.circle.fill");
        m_statusColor = ColorPalette::green;
        break;
    case FileOperationActivityState::failed:
        m_symbolName = QStringLiteral("exclamationmark.triangle.fill");
        m_statusColor = ColorPalette::rose;
        break;
    case FileOperationActivityState::cancelled:
        m_symbolName = QStringLiteral("xmark.circle.fill");
        m_statusColor = ColorPalette::amber;
        break;
    }
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels but drawn in logical ones: at a ratio of 2 the pixmap is 56 pixels
    // wide, while the coordinates below still run from 0 to 28.
    QPixmap badge(QSize(badgeSize, badgeSize) * ratio);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor circle = m_statusColor;
    circle.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(QRectF(0, 0, badgeSize, badgeSize));
    // Integer division: (28 - 15) / 2 is 6, leaving 6 pixels before the symbol and 7 after it.
    const int offset = (badgeSize - symbolSize) / 2;
    // The symbol lies on the tinted circle, so its contrast is worked out against that tint over
    // the least favourable surface, not against the bare card.
    const QColor ink = ReadableColors::on(m_statusColor,
        ReadableColors::laidOver(circle, ReadableColors::worstSurface(palette())), ReadableColors::symbolContrast);
    painter.drawPixmap(offset, offset, Symbols::pixmap(m_symbolName, symbolSize, ink, ratio));
    // Painting has to end before the pixmap is handed to the label, as the copy shares its data.
    painter.end();
    m_symbol->setPixmap(badge);
}

void OperationActivityRow::actionPressed()
{
    // Copied because the calls below may lead back to setActivity, which replaces m_activity.
    const QUuid id = m_activity.id;
    switch (m_action) {
    case Action::cancel:
        m_progress.requestCancellation(id);
        break;
    case Action::retry:
        m_progress.retry(id);
        break;
    case Action::undo:
        // A failed undo leaves the completion message in place; the centre withdraws it on success.
        m_progress.undoActivity(id);
        break;
    case Action::none:
    case Action::cancelling:
        break;
    }
}

QString OperationActivityRow::headline() const
{
    return m_headline->text();
}

QString OperationActivityRow::stateLine() const
{
    return m_stateLine->text();
}

QStringList OperationActivityRow::chipTexts() const
{
    QStringList texts;
    for (const Chip *chip : m_chips) {
        // isHidden() tells whether the chip itself was hidden, so the answer is right even before
        // the row is on screen, when isVisible() would be false for all chips.
        if (!chip->isHidden())
            texts << chip->text();
    }
    return texts;
}

QStringList OperationActivityRow::chipSymbols() const
{
    QStringList symbols;
    for (const Chip *chip : m_chips) {
        if (!chip->isHidden())
            symbols << chip->symbol();
    }
    return symbols;
}

bool OperationActivityRow::showsBar() const
{
    // Like the chips, answered from the bar's own hidden flag and not from whether the window is
    // showing.
    return !m_bar->isHidden();
}

bool OperationActivityRow::showsSpinner() const
{
    return !m_spinner->isHidden();
}

void OperationActivityRow::paintEvent(QPaintEvent *)
{
    const bool running = m_activity.state == FileOperationActivityState::running;
    const QColor fill = cardWash(palette(), running);
    QColor border = running ? ColorPalette::indigo : palette().color(QPalette::WindowText);
    border.setAlphaF(running ? 0.38f : 0.1f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The 1-pixel pen is centred on the path, so the half-pixel inset puts the border exactly on
    // the outermost pixels: at the left edge it covers 0 to 1 rather than -0.5 to 0.5, where half
    // would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
}

void OperationActivityRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Before the first setActivity there is no state to draw a badge for, so palette changes up to
    // then are passed over.
    if (event->type() == QEvent::PaletteChange && m_hasActivity) {
        refreshSymbol();
        update();
    }
}

#include "moc_OperationActivityRow.cpp"
