/*
 * Draws the tiles of the icon grid and answers tooltip requests for their git badges. Both start
 * from captionOf(), which breaks and shapes a name or finds it in a cache, and pass the number of
 * lines to layOutTile(), which places icon, name and badge in the cell. captionOf() is const but
 * fills mutable members: two generations of captions, and the caption font and its metrics, which
 * the rest of the drawing shares. The highlight opacity is also held in a member and read again
 * when its setting changes.
 */
#include "views/pane/items/IconGridDelegate.h"

#include "app/AppearanceSettings.h"
#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "git/GitStatusBadge.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"
#include "views/pane/previews/GridThumbnailLoader.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>

#include <limits>

namespace {

constexpr qreal captionScale = 0.85;

// 96 - 8 = 88 px, which leaves 4 px on each side of the name; layOutTile() starts the name
// rectangle at that same 4 px.
int captionWidth()
{
    return PaneIconGrid::tileWidth - 8;
}

// Breaks `text` into at most `lines` lines of `width`. Text beyond the last line stays without a
// line, so the caller has to compare the end of that line with the text's size to learn whether
// something was left over.
std::unique_ptr<QTextLayout> laidOut(const QString &text, const QFont &font, int width, int lines)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    // Keeps the glyphs past endLayout(), so drawing the lines later shapes nothing again.
    layout->setCacheEnabled(true);
    // Left whatever the text's direction: the painter centres each line by its advance.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    // A word wider than the line is broken inside, so a long name without spaces still fills both
    // lines and does not run out of the tile.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    for (int made = 0; made < lines; ++made) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
    }
    layout->endLayout();
    return layout;
}

// Rectangles in the coordinates of the cell they were made from. The painter and the tooltip both
// get them from layOutTile(), so the tooltip answers where the badge is drawn.
struct TileLayout {
    QRect tile;
    QRect icon;
    QRect name;
    QRect badge; // empty without a change
    std::optional<GitFileChange> change;
};

// The tile's parts for a name of `lineCount` lines of `lineSpacing` in `font`.
TileLayout layOutTile(const QRect &cell, const FileItem &item, const PaneViewModel &pane, const QFont &font,
    qsizetype lineCount, int lineSpacing)
{
    TileLayout layout;
    layout.tile = IconGridDelegate::tileIn(cell);
    const int textWidth = captionWidth();
    layout.change = pane.gitChange(item);
    const int nameHeight = int(lineCount) * lineSpacing;
    QSize badgeSize;
    // Bounded to the caption's width, so a wide badge cannot reach past the name's column.
    if (layout.change)
        badgeSize = GitStatusBadge { *layout.change, false }.sizeHint(font).boundedTo(QSize(textWidth, 100));
    // The stack is centred vertically in the tile. Two lines of 14 px give 58 + 6 + 28 = 92, so it
    // starts (104 - 92) / 2 = 6 px down. A 16 px badge makes it 92 + 2 + 16 = 110, more than the
    // tile: qMax then keeps the icon at the top edge and the excess falls below.
    const int stackHeight = PaneIconGrid::thumbnailSize + IconGridDelegate::stackSpacing + nameHeight
        + (layout.change ? IconGridDelegate::labelSpacing + badgeSize.height() : 0);
    int y = layout.tile.top() + qMax(0, (layout.tile.height() - stackHeight) / 2);
    // The 1 makes up for QRect::center() rounding down on an even width: for a tile from 0 to 95
    // the centre is 47, and 47 - 29 + 1 = 19 leaves 19 px on both sides of the icon.
    layout.icon = QRect(layout.tile.center().x() - PaneIconGrid::thumbnailSize / 2 + 1, y, PaneIconGrid::thumbnailSize,
        PaneIconGrid::thumbnailSize);
    y += PaneIconGrid::thumbnailSize + IconGridDelegate::stackSpacing;
    layout.name = QRect(layout.tile.left() + 4, y, textWidth, nameHeight);
    y += nameHeight + IconGridDelegate::labelSpacing;
    if (layout.change)
        layout.badge
            = QRect(layout.tile.center().x() - badgeSize.width() / 2, y, badgeSize.width(), badgeSize.height());
    return layout;
}

} // namespace

// The grid creates its delegate in its own initializer list, so this only stores the reference and
// makes the grid the parent; the grid is not called until a setting changes.
IconGridDelegate::IconGridDelegate(PaneIconGrid &grid)
    : QStyledItemDelegate(&grid)
    , m_grid(grid)
{
    readHighlightOpacity();
    connect(&AppearanceSettings::shared(), &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::SelectionHighlightOpacity) {
            readHighlightOpacity();
            m_grid.viewport()->update();
        }
    });
}

void IconGridDelegate::readHighlightOpacity()
{
    m_highlightOpacity
        = AppearanceSettings::shared().value(AppearanceSettings::Key::SelectionHighlightOpacity).toDouble();
}

// The cell may be wider than the tile plus its spacing, as the grid shares out leftover width. In
// a cell of 117 x 112 the tile starts 10 px from the left and 4 px from the top.
QRect IconGridDelegate::tileIn(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - PaneIconGrid::tileWidth) / 2,
        cell.top() + (cell.height() - PaneIconGrid::tileHeight) / 2, PaneIconGrid::tileWidth, PaneIconGrid::tileHeight);
}

QFont IconGridDelegate::nameFont(const QFont &base)
{
    QFont caption = base;
    caption.setPointSizeF(base.pointSizeF() * captionScale);
    return caption;
}

// The name broken into at most two lines of the caption's width, the second elided when more is
// left; shaped once, by the layout that breaks it, unless the second line needs an ellipsis.
std::shared_ptr<const IconGridDelegate::CaptionLayout> IconGridDelegate::captionOf(
    const QString &name, const QFont &base) const
{
    // Cached lines are shaped for one font, so a new base font empties both generations. A line
    // spacing of 0 means nothing was measured yet, which matters when the first font equals the
    // default-constructed `m_captionBase`.
    if (base != m_captionBase || m_lineSpacing == 0) {
        m_captions.clear();
        m_olderCaptions.clear();
        m_captionBase = base;
        m_captionFont = nameFont(base);
        m_lineSpacing = QFontMetrics(m_captionFont).lineSpacing();
        m_textHeight = QFontMetricsF(m_captionFont).height();
    }
    if (const auto found = m_captions.constFind(name); found != m_captions.cend())
        return *found;
    // take() removes the caption from the older generation; the insert at the end puts it in the
    // newer one, so a name is never held in both.
    std::shared_ptr<const CaptionLayout> caption = m_olderCaptions.take(name);
    if (!caption) {
        auto made = std::make_shared<CaptionLayout>();
        QString text = name;
        // As a single-line text is drawn: line breaks show as spaces.
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        made->layout = laidOut(text, m_captionFont, captionWidth(), 2);
        const int lineCount = made->layout->lineCount();
        if (lineCount == 2) {
            const QTextLine second = made->layout->lineAt(1);
            const QString rest = text.mid(second.textStart());
            // `rest` runs to the end of the name, not just of the second line, so the ellipsis
            // stands for all that is left: if line two covers characters 12 to 23 of 40, the 28
            // from 12 on are elided to 88 px. A rest ending in a space is measured too, since such
            // spaces may hang over the line's width without causing a break. The elided text gets
            // a huge width so that it is not wrapped again.
            if (second.textStart() + second.textLength() < text.size() || rest.back().isSpace())
                made->elided = laidOut(QFontMetrics(m_captionFont).elidedText(rest, Qt::ElideRight, captionWidth()),
                    m_captionFont, std::numeric_limits<int>::max() / 4, 1);
        }
        // Centred by its advance with the spaces it ends with, as a line drawn alone would be.
        for (int number = 0; number < made->lineCount(); ++number) {
            const QTextLine line = made->line(number);
            // A line's positions count within the text of its own layout, and the elided line
            // belongs to another layout, where it starts at 0.
            const QString &lineText = number == 1 && made->elided ? made->elided->text() : text;
            qsizetype end = line.textStart() + line.textLength();
            const qsizetype textEnd = end;
            while (end > line.textStart() && lineText.at(end - 1).isSpace())
                --end;
            // naturalTextWidth() leaves out trailing spaces, so their advance is added. For a line
            // "My report " the loop moves `end` from 10 to 9 and the width of one space is added.
            made->advances[number] = line.naturalTextWidth();
            if (end < textEnd)
                made->advances[number]
                    += QFontMetricsF(m_captionFont).horizontalAdvance(lineText.mid(end, textEnd - end));
        }
        caption = std::move(made);
    }
    // Tested before the insert, so the newer generation holds at most 1024 names. The 1025th moves
    // those to the older one and drops what was there. A caller still using a dropped caption
    // keeps it alive through its shared pointer.
    if (m_captions.size() >= captionLimit)
        m_olderCaptions = std::exchange(m_captions, {});
    m_captions.insert(name, caption);
    return caption;
}

// The elided line replaces the second line of `layout`, which still has that line, so lineCount()
// holds in both cases.
QTextLine IconGridDelegate::CaptionLayout::line(int number) const
{
    return number == 1 && elided ? elided->lineAt(0) : layout->lineAt(number);
}

QStringList IconGridDelegate::nameLines(const QString &name, const QFont &base) const
{
    const std::shared_ptr<const CaptionLayout> caption = captionOf(name, base);
    QStringList lines;
    for (int number = 0; number < caption->lineCount(); ++number) {
        const QTextLine line = caption->line(number);
        const QString &text = number == 1 && caption->elided ? caption->elided->text() : caption->layout->text();
        lines << text.mid(line.textStart(), line.textLength());
    }
    return lines;
}

void IconGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileListModel &model = m_grid.listModel();
    // item() does not check the row, so one past the model's end has to be turned away here.
    if (index.row() >= model.rowCount())
        return;
    const FileItem &item = model.item(index.row());
    // Fetched before the layout below, because this call brings `m_captionFont` and
    // `m_lineSpacing` in step with the view's font. Holding the pointer keeps the lines valid
    // until they are drawn.
    const std::shared_ptr<const CaptionLayout> caption = captionOf(item.name, option.font);
    const TileLayout layout
        = layOutTile(option.rect, item, model.pane(), m_captionFont, caption->lineCount(), m_lineSpacing);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor behind = ReadableColors::rowBase(option.palette);
    if (m_grid.isShownSelected(item)) {
        // The pen is centred on the path, so moving in by 0.75, half of its 1.5 px, keeps the
        // whole outline inside the tile.
        const QRectF shape = QRectF(layout.tile).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = ColorPalette::indigo;
        fill.setAlphaF(float(m_highlightOpacity));
        QColor outline = ColorPalette::indigo;
        outline.setAlphaF(float(outlineOpacity));
        painter->setPen(QPen(outline, outlineWidth));
        painter->setBrush(fill);
        painter->drawRoundedRect(shape, cornerRadius, cornerRadius);
        // The fill is translucent, so the colour now under the picture and the badge is a blend;
        // both are given that blend as their background.
        behind = ReadableColors::laidOver(fill, behind);
    }
    const GridFileThumbnail thumbnail { item, qreal(PaneIconGrid::thumbnailSize), m_grid.showsFolderContentPreviews(),
        model.pane().contentsRevision() };
    thumbnail.paint(
        painter, layout.icon, m_grid.thumbnails().imagesFor(thumbnail, m_grid.viewport()->devicePixelRatioF()), behind);
    painter->setFont(m_captionFont);
    painter->setPen(option.palette.color(QPalette::Text));
    // Each line centred in its own line-spacing-high band, as a centred single line is drawn.
    for (int number = 0; number < caption->lineCount(); ++number) {
        const QTextLine line = caption->line(number);
        const QRect band(
            layout.name.left(), layout.name.top() + number * m_lineSpacing, layout.name.width(), m_lineSpacing);
        // draw() adds the line's own position within its layout, which is not zero for the second
        // line of a wrapped name, so it is subtracted here. A 60 px advance in the 88 px band
        // starts 14 px from the left.
        line.draw(painter,
            QPointF(band.left() + (band.width() - caption->advances[number]) / 2 - line.x(),
                band.top() + (band.height() - m_textHeight) / 2 - line.y()));
    }
    if (layout.change)
        GitStatusBadge { *layout.change, false }.paint(painter, layout.badge, m_captionFont, behind);
    painter->restore();
}

// The bare tile without spacing; the cell that holds it comes from the grid size set in
// PaneIconGrid::fitColumns().
QSize IconGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(PaneIconGrid::tileWidth, PaneIconGrid::tileHeight);
}

// No tile rectangles are stored, so the layout is worked out again for the item under the pointer.
// Returns true only when the badge showed its tooltip.
bool IconGridDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const FileListModel &model = m_grid.listModel();
    if (index.isValid() && index.row() < model.rowCount()) {
        const FileItem &item = model.item(index.row());
        const TileLayout layout = layOutTile(option.rect, item, model.pane(), m_captionFont,
            captionOf(item.name, option.font)->lineCount(), m_lineSpacing);
        if (layout.change && GitStatusBadge { *layout.change, false }.showToolTip(event, view, layout.badge))
            return true;
    }
    // No tooltip carries a name: a tooltip would read it as markup when it looks like some.
    return false;
}

#include "moc_IconGridDelegate.cpp"
