/*
 * Draws the name column of the file list by hand and leaves the other columns to the base
 * delegate. For a name cell the style paints the background and selection first, then the icon,
 * the elided name, the git badge and the tag dot go on top from left to right. The item comes from
 * the list model by row, its change from the pane and its tag from the tag store, all looked up at
 * paint time. Tooltips find the badge by computing the same layout again, so the two computations
 * have to agree.
 */
#include "views/pane/FileListDelegate.h"

#include "core/FileTagStore.h"
#include "git/GitStatusBadge.h"
#include "pane/PaneViewModel.h"
#include "views/pane/FileListModel.h"
#include "views/pane/WindowsFileIcon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>

namespace {
constexpr int horizontalPadding = 4;
} // namespace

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
    // Fills in the text from the model, which is why the text and its HasDisplay flag are removed
    // after this call and not before.
    initStyleOption(&background, index);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const FileItem &item = m_model.item(index.row());
    QRect area = option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    painter->save();
    WindowsFileIcon { item, iconSize }.paint(
        painter, QRectF(area.left(), area.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize), widget);
    area.setLeft(area.left() + iconSize + spacing);

    const std::optional<GitFileChange> change = m_model.pane().gitChange(item);
    const std::optional<FileTag> tag = m_tags.tag(item.url());
    int trailing = 0;
    QSize badgeSize;
    if (change) {
        badgeSize = GitStatusBadge { *change, true }.sizeHint(option.font);
        trailing += spacing + badgeSize.width();
    }
    if (tag)
        trailing += spacing + tagDotSize;

    // Elide against the room left, then measure what is shown: a width taken from the full name's
    // advance can be a pixel short of what elision needs and cut a name that fits.
    const QFontMetrics metrics(option.font);
    // The room is what is left once badge and dot have their place. A 200 px cell at x = 0 leaves
    // 170 px after the icon; an 18 px badge and a dot take 6 + 18 + 6 + 8 = 38, so the name gets
    // 132.
    const int room = qMax(0, area.width() - trailing);
    const QString shown = metrics.elidedText(item.name, Qt::ElideRight, room);
    const int nameWidth = qMin(metrics.horizontalAdvance(shown), room);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(area.left(), area.top(), room, area.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    // From here x is the right edge of what has been drawn, and the badge and the dot each add
    // their spacing first. With a 50 px name at 26 the badge starts at 82 and the dot at 106.
    int x = area.left() + nameWidth;
    if (change) {
        x += spacing;
        GitStatusBadge { *change, true }.paint(
            painter, QRect(x, area.top(), badgeSize.width(), area.height()), option.font);
        x += badgeSize.width();
    }
    if (tag) {
        x += spacing;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(FileTags::color(*tag));
        painter->drawEllipse(QRectF(x, area.center().y() - tagDotSize / 2.0 + 0.5, tagDotSize, tagDotSize));
    }
    painter->restore();
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Keeps 3 px above and below the icon when the font is small: a row is at least 22 px high.
    size.setHeight(qMax(size.height(), iconSize + 6));
    return size;
}

// Repeats the layout of paint() and must change with it, or the tooltip's area drifts off the
// drawn badge. The tag counts here although it stands to the right, because it narrows the room
// for the name. Empty when the item has no change.
QRect FileListDelegate::badgeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileItem &item = m_model.item(index.row());
    const std::optional<GitFileChange> change = m_model.pane().gitChange(item);
    if (!change)
        return {};
    const QRect area = option.rect.adjusted(horizontalPadding + iconSize + spacing, 0, -horizontalPadding, 0);
    const QSize badgeSize = GitStatusBadge { *change, true }.sizeHint(option.font);
    const int trailing = spacing + badgeSize.width() + (m_tags.tag(item.url()) ? spacing + tagDotSize : 0);
    const QFontMetrics metrics(option.font);
    const int room = qMax(0, area.width() - trailing);
    const int nameWidth = qMin(metrics.horizontalAdvance(metrics.elidedText(item.name, Qt::ElideRight, room)), room);
    return QRect(area.left() + nameWidth + spacing, area.top(), badgeSize.width(), area.height());
}

bool FileListDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() == FileListModel::nameColumn) {
        const QRect badge = badgeRect(option, index);
        if (!badge.isEmpty()) {
            const FileItem &item = m_model.item(index.row());
            // The change can be dereferenced because badgeRect() returns an empty rectangle
            // without one.
            if (GitStatusBadge { *m_model.pane().gitChange(item), true }.showToolTip(event, view, badge))
                return true;
        }
    }
    // No tooltip carries a name: a tooltip would read it as markup when it looks like some.
    return false;
}
