/*
 * Paints the name cell of a file list row and answers tooltips over its git badge, leaving the
 * other cells to the base delegate. Both jobs compute the cell with `layOutNameCell`, so they
 * agree on where the badge is, and no positions are kept between calls. Painting runs from back to
 * front: the style's background and selection, the drop target fill, then icon, name, badge and
 * tag dot. The git change comes from the model's pane, the colour tag from the tag store by the
 * item's URL.
 */
#include "views/pane/items/FileListDelegate.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "core/FileTagStore.h"
#include "git/GitStatusBadge.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>

namespace {

// Left free both before the icon and at the right end of the cell.
constexpr int listRowPadding = 4;

// Where the parts of a name cell right of the icon go: the name, elided to the room that the
// badge and the tag dot leave, then the badge.
struct NameCellLayout {
    // The cell without the icon, the gap after it and the padding at both ends.
    QRect area;
    std::optional<GitFileChange> change;
    std::optional<FileTag> tag;
    QString shownName;
    // The widest the name may be; `nameWidth` is what the shown, perhaps elided, name takes of it.
    int room = 0;
    int nameWidth = 0;
    QRect badge; // empty without a change
};

// In a cell 200 px wide starting at 0, the area starts at 4 + 16 + 6 = 26 and is 170 wide. A 20 px
// badge and a tag reserve 26 + 14 = 40, leaving the name 130. If the name takes 60, the badge
// starts at 26 + 60 + 6 = 92, so badge and dot follow the name and are not aligned to the right
// edge.
NameCellLayout layOutNameCell(
    const QStyleOptionViewItem &option, const FileItem &item, const PaneViewModel &pane, const FileTagStore &tags)
{
    NameCellLayout layout;
    layout.area = option.rect.adjusted(
        listRowPadding + FileListDelegate::iconSize + FileListDelegate::spacing, 0, -listRowPadding, 0);
    layout.change = pane.gitChange(item);
    layout.tag = tags.tag(item.url());
    int trailing = 0;
    QSize badgeSize;
    if (layout.change) {
        badgeSize = GitStatusBadge { *layout.change, true }.sizeHint(option.font);
        trailing += FileListDelegate::spacing + badgeSize.width();
    }
    if (layout.tag)
        trailing += FileListDelegate::spacing + FileListDelegate::tagDotSize;
    // Elide against the room left, then measure what is shown: a width taken from the full name's
    // advance can be a pixel short of what elision needs and cut a name that fits.
    const QFontMetrics metrics(option.font);
    // In a narrow column the reserved width can exceed the area; the room then stops at 0 instead
    // of going negative.
    layout.room = qMax(0, layout.area.width() - trailing);
    layout.shownName = metrics.elidedText(item.name, Qt::ElideRight, layout.room);
    layout.nameWidth = qMin(metrics.horizontalAdvance(layout.shownName), layout.room);
    if (layout.change) {
        layout.badge = QRect(layout.area.left() + layout.nameWidth + FileListDelegate::spacing, layout.area.top(),
            badgeSize.width(), layout.area.height());
    }
    return layout;
}

// What the style fills the row with: the selection, or the base colour of its band.
QColor rowColor(const QStyleOptionViewItem &option)
{
    // Disabled wins over active, so a disabled row in the active window still gets the disabled
    // colours.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
        : option.state & QStyle::State_Active                                  ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (option.state & QStyle::State_Selected)
        return option.palette.color(group, QPalette::Highlight);
    return ReadableColors::rowBase(option.palette, group,
        option.features & QStyleOptionViewItem::Alternate ? QPalette::AlternateBase : QPalette::Base);
}

} // namespace

// The model and the tag store are held by reference and must outlive the delegate.
FileListDelegate::FileListDelegate(FileListModel &model, FileTagStore &tags, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_tags(tags)
{
}

void FileListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != FileListModel::nameColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and selection as the style draws them, without any text.
    QStyleOptionViewItem background = option;
    // Fills in the text too, so the text and its flag are cleared after this call, not before it.
    initStyleOption(&background, index);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const FileItem &item = m_model.item(index.row());
    // The setter only stores the location, so whoever changes it must also have the view
    // repainted. The fill is drawn after the style's background, which would cover it, and before
    // the icon and name, which stay on top.
    if (!m_dropTargetLocation.isEmpty() && item.isAt(m_dropTargetLocation)) {
        QColor fill = ColorPalette::indigo;
        fill.setAlphaF(float(dropTargetOpacity));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), dropTargetRadius, dropTargetRadius);
        painter->restore();
    }
    const NameCellLayout layout = layOutNameCell(option, item, m_model.pane(), m_tags);
    const QRect &area = layout.area;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // `center().y()` is the index of a pixel, and the added 0.5 moves to that pixel's middle. In a
    // row 25 px high from 0 it is 12, so the 16 px icon spans 4.5 to 20.5 with equal space above
    // and below.
    WindowsFileIcon { item, iconSize }.paint(painter,
        QRectF(option.rect.left() + listRowPadding, area.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize),
        rowColor(option));

    // The name was elided and measured with this font; drawing it in another could overrun the
    // room.
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(
        QRect(area.left(), area.top(), layout.room, area.height()), Qt::AlignVCenter | Qt::AlignLeft, layout.shownName);
    // The right edge of what has been drawn so far: the end of the name, or of the badge if there
    // is one. The tag dot goes one gap after it.
    int x = area.left() + layout.nameWidth;
    if (layout.change) {
        GitStatusBadge { *layout.change, true }.paint(painter, layout.badge, option.font, rowColor(option));
        // Not `right()`, which for a QRect is one pixel less than left plus width.
        x = layout.badge.left() + layout.badge.width();
    }
    if (layout.tag) {
        x += spacing;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(FileTags::color(*layout.tag));
        painter->drawEllipse(QRectF(x, area.center().y() - tagDotSize / 2.0 + 0.5, tagDotSize, tagDotSize));
    }
    painter->restore();
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Keeps at least 3 px above and below the icon, 22 px in all, when the font alone would give a
    // lower row.
    size.setHeight(qMax(size.height(), iconSize + 6));
    return size;
}

bool FileListDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() == FileListModel::nameColumn) {
        // Laid out afresh from the item's current state. The change is tested first, because
        // without one the badge rectangle is empty and there is nothing to explain.
        const NameCellLayout layout = layOutNameCell(option, m_model.item(index.row()), m_model.pane(), m_tags);
        if (layout.change && GitStatusBadge { *layout.change, true }.showToolTip(event, view, layout.badge))
            return true;
    }
    // No tooltip carries a name: a tooltip would read it as markup when it looks like some.
    return false;
}

#include "moc_FileListDelegate.cpp"
