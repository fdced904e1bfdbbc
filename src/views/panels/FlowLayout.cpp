/*
 * Arranges items in wrapping rows. Measuring and placing run through the same arrange pass, so the
 * height promised for a width matches the rows that setGeometry then produces. Both size queries
 * skip empty items, as that pass does.
 */
#include "views/panels/FlowLayout.h"

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, though not the widgets inside them.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's loops over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership passes to the caller.
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// Large enough for the widest and the tallest single item, since everything else can wrap.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// With no width given, every item goes in one row.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        width += (shown++ > 0 ? m_horizontalSpacing : 0) + size.width();
        height = qMax(height, size.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width, height) + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<QLayoutItem *> row;
    int rowWidth = 0;
    int rowHeight = 0;
    // Places one finished row, each item centred vertically in the row's height.
    const auto placeRow = [&] {
        int x = area.x();
        for (QLayoutItem *item : std::as_const(row)) {
            const QSize size = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + m_horizontalSpacing;
        }
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // With a width of 100 and a spacing of 10, items of 40 and 50 fill the row exactly (40 +
        // 10 + 50); a further 20 would need 130 and wraps. The first item of a row is accepted at
        // any width.
        if (!row.isEmpty() && rowWidth + m_horizontalSpacing + size.width() > area.width()) {
            placeRow();
            y += rowHeight + m_verticalSpacing;
            row.clear();
            rowWidth = 0;
            rowHeight = 0;
        }
        rowWidth += (row.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        rowHeight = qMax(rowHeight, size.height());
        row.append(item);
    }
    // The loop places a row only when the next one begins, so the last is still waiting here.
    placeRow();
    // Without shown items this leaves just the top and bottom margins.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
