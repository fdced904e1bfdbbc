/*
 * Shows one side of a text comparison in a read-only plain-text edit, with a sibling strip of line
 * numbers to the left of its viewport. setLines keeps the given lines in m_lines and writes them
 * into the document one block per line, so a block's number is also its index in m_lines. That
 * shared index lets the tints, the numbers and centreOnLine agree on a row. The strip has no state
 * of its own: it forwards its paint event to paintNumbers, and the editor's updateRequest signal
 * tells it when to scroll or repaint.
 */
#include "inspect/FileCompareColumn.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "views/window/TextStyle.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace {

constexpr int numberWidth = 42;
constexpr int numberGap = 10;
constexpr int columnPadding = 10;
constexpr float rowTint = 0.16f;

// Gives an invalid colour for an identical row, which both callers test with isValid() to skip the
// tint.
QColor statusColor(FileComparisonRowStatus status)
{
    QColor color;
    switch (status) {
    case FileComparisonRowStatus::identical:
        return {};
    case FileComparisonRowStatus::changed:
        color = ColorPalette::amber;
        break;
    case FileComparisonRowStatus::onlyLeft:
        color = ColorPalette::rose;
        break;
    case FileComparisonRowStatus::onlyRight:
        color = ColorPalette::green;
        break;
    }
    color.setAlphaF(rowTint);
    return color;
}

} // namespace

// A child of the column rather than of its viewport, so it stays put when the text scrolls
// sideways.
class FileCompareColumn::NumberMargin : public QWidget {
public:
    explicit NumberMargin(FileCompareColumn *column)
        : QWidget(column)
        , m_column(column)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override { m_column->paintNumbers(event); }

private:
    FileCompareColumn *m_column;
};

FileCompareColumn::FileCompareColumn(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setUndoRedoEnabled(false);
    // setReadOnly sets the interaction flags itself, so selection by keyboard has to be added
    // after it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A bar to scroll sideways only for lines too long to fit.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(TextStyles::font(TextStyle::body).pointSizeF());
    setFont(font);
    document()->setDocumentMargin(8);
    m_numbers = new NumberMargin(this);
    m_numbers->setFont(font);
    // The document's own margin of 8 supplies the rest of the gap: 10 + 42 + 10 - 8 = 54 pixels of
    // strip, and the text starts at 54 + 8 = 62.
    setViewportMargins(columnPadding + numberWidth + numberGap - 8, 0, 0, 0);
    // A non-zero dy means the text moved by that many pixels, so the strip's pixels are moved
    // along. Otherwise just the height of the changed area is repainted, across the strip's full
    // width.
    connect(this, &QPlainTextEdit::updateRequest, m_numbers, [this](const QRect &rect, int dy) {
        if (dy != 0)
            m_numbers->scroll(0, dy);
        else
            m_numbers->update(0, rect.y(), m_numbers->width(), rect.height());
    });
}

void FileCompareColumn::setLines(const QList<Line> &lines)
{
    // Block n must show m_lines[n], which holds as long as no line's text contains a line break.
    m_lines = lines;
    QStringList texts;
    texts.reserve(lines.size());
    for (const Line &line : lines)
        texts.append(line.text.isEmpty() ? QStringLiteral(" ") : line.text);
    setPlainText(texts.join(QLatin1Char('\n')));

    // Every row of another status carries its colour across the whole width, the blank of a
    // missing line included, so the two columns read as rows.
    QList<QTextEdit::ExtraSelection> tints;
    QTextBlock block = document()->firstBlock();
    for (const Line &line : lines) {
        if (const QColor color = statusColor(line.status); color.isValid()) {
            QTextEdit::ExtraSelection tint;
            // The cursor selects nothing; FullWidthSelection is what stretches the tint over the
            // whole row.
            tint.cursor = QTextCursor(block);
            tint.format.setBackground(color);
            tint.format.setProperty(QTextFormat::FullWidthSelection, true);
            tints.append(tint);
        }
        block = block.next();
    }
    setExtraSelections(tints);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    m_numbers->update();
}

QStringList FileCompareColumn::numberTexts() const
{
    QStringList numbers;
    for (const Line &line : m_lines)
        numbers.append(line.number ? QString::number(*line.number) : QString());
    return numbers;
}

void FileCompareColumn::centreOnLine(qsizetype index)
{
    // An index outside the document gives an invalid block, and the view stays where it is.
    const QTextBlock block = document()->findBlockByNumber(int(index));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // centerCursor scrolls to wherever the cursor is, so the cursor moves first. This also drops a
    // selection the reader had made.
    setTextCursor(cursor);
    centerCursor();
}

void FileCompareColumn::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeNumbers();
}

bool FileCompareColumn::viewportEvent(QEvent *event)
{
    // The viewport shrinks when the sideways bar appears: the numbers stop where the lines do.
    if (event->type() == QEvent::Resize)
        placeNumbers();
    return QPlainTextEdit::viewportEvent(event);
}

// Takes the viewport's top and height, so a y coordinate means the same in the strip as in the
// viewport and paintNumbers can use block positions unchanged.
void FileCompareColumn::placeNumbers()
{
    m_numbers->setGeometry(contentsRect().left(), viewport()->y(), viewportMargins().left(), viewport()->height());
}

void FileCompareColumn::paintNumbers(QPaintEvent *event)
{
    QPainter painter(m_numbers);
    const QColor base = viewport()->palette().color(QPalette::Base);
    painter.fillRect(event->rect(), base);
    QColor tertiary = palette().color(QPalette::Text);
    tertiary.setAlphaF(0.45f);
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int lineHeight = fontMetrics().height();
    // Starts at the first visible block and ends at the first one below the area to repaint, so
    // the cost depends on the visible rows and not on the page's length.
    while (block.isValid() && top <= event->rect().bottom()) {
        const qsizetype index = block.blockNumber();
        // An empty document still has one block, so with no lines the index check keeps m_lines
        // from being read.
        if (block.isVisible() && index < m_lines.size()) {
            QColor behind = base;
            // The tint is translucent. The number's colour is worked out against the tint laid
            // over the base, which is what lies behind it on screen.
            if (const QColor color = statusColor(m_lines.at(index).status); color.isValid()) {
                painter.fillRect(QRectF(0, top, m_numbers->width(), blockBoundingRect(block).height()), color);
                behind = ReadableColors::laidOver(color, base);
            }
            if (const std::optional<qsizetype> &number = m_lines.at(index).number) {
                painter.setPen(ReadableColors::on(tertiary, behind));
                painter.drawText(QRectF(columnPadding, top, numberWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                    QString::number(*number));
            }
        }
        top += blockBoundingRect(block).height();
        block = block.next();
    }
}
