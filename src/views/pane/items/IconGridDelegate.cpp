#include "views/pane/items/IconGridDelegate.h"

#include "app/AppearanceSettings.h"
#include "app/ColorPalette.h"
#include "git/GitStatusBadge.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"
#include "views/pane/previews/GridThumbnailLoader.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr qreal captionScale = 0.85;

// The name broken into at most two lines of `width`, the second elided when more is left.
QStringList nameLines(const QString &name, const QFont &font, int width)
{
    QTextLayout layout(name, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines << QFontMetrics(font).elidedText(name.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << name.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

struct TileLayout {
    QRect tile;
    QRect icon;
    QStringList lines;
    QRect name;
    QRect badge; // empty without a change
    std::optional<GitFileChange> change;
};

TileLayout layOutTile(const QRect &cell, const FileItem &item, const PaneViewModel &pane, const QFont &base)
{
    TileLayout layout;
    layout.tile = IconGridDelegate::tileIn(cell);
    const QFont font = IconGridDelegate::nameFont(base);
    const QFontMetrics metrics(font);
    const int textWidth = layout.tile.width() - 8;
    layout.lines = nameLines(item.name, font, textWidth);
    layout.change = pane.gitChange(item);
    const int nameHeight = int(layout.lines.size()) * metrics.lineSpacing();
    QSize badgeSize;
    if (layout.change)
        badgeSize = GitStatusBadge { *layout.change, false }.sizeHint(font).boundedTo(QSize(textWidth, 100));
    const int stackHeight = PaneIconGrid::thumbnailSize + IconGridDelegate::stackSpacing + nameHeight
        + (layout.change ? IconGridDelegate::labelSpacing + badgeSize.height() : 0);
    int y = layout.tile.top() + qMax(0, (layout.tile.height() - stackHeight) / 2);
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

void IconGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileListModel &model = m_grid.listModel();
    if (index.row() >= model.rowCount())
        return;
    const FileItem &item = model.item(index.row());
    const TileLayout layout = layOutTile(option.rect, item, model.pane(), option.font);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_grid.isShownSelected(item)) {
        const QRectF shape = QRectF(layout.tile).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = ColorPalette::indigo;
        fill.setAlphaF(float(m_highlightOpacity));
        QColor outline = ColorPalette::indigo;
        outline.setAlphaF(float(outlineOpacity));
        painter->setPen(QPen(outline, outlineWidth));
        painter->setBrush(fill);
        painter->drawRoundedRect(shape, cornerRadius, cornerRadius);
    }
    const GridFileThumbnail thumbnail { item, qreal(PaneIconGrid::thumbnailSize), m_grid.showsFolderContentPreviews(),
        model.pane().contentsRevision() };
    thumbnail.paint(painter, layout.icon,
        m_grid.thumbnails().imagesFor(thumbnail, m_grid.viewport()->devicePixelRatioF()), option.widget);
    const QFont font = nameFont(option.font);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    const int lineSpacing = QFontMetrics(font).lineSpacing();
    for (qsizetype line = 0; line < layout.lines.size(); ++line) {
        painter->drawText(
            QRect(layout.name.left(), layout.name.top() + int(line) * lineSpacing, layout.name.width(), lineSpacing),
            Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, layout.lines.at(line));
    }
    if (layout.change)
        GitStatusBadge { *layout.change, false }.paint(painter, layout.badge, font);
    painter->restore();
}

QSize IconGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(PaneIconGrid::tileWidth, PaneIconGrid::tileHeight);
}

bool IconGridDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const FileListModel &model = m_grid.listModel();
    if (index.isValid() && index.row() < model.rowCount()) {
        const TileLayout layout = layOutTile(option.rect, model.item(index.row()), model.pane(), option.font);
        if (layout.change && GitStatusBadge { *layout.change, false }.showToolTip(event, view, layout.badge))
            return true;
    }
    // No tooltip carries a name: a tooltip would read it as markup when it looks like some.
    return false;
}

#include "moc_IconGridDelegate.cpp"
