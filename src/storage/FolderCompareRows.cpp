/*
 * Turns the compare model's visible items into list rows and paints them. The row model keeps its
 * own copy of those items and replaces it whole when the result or the "Show identical" switch
 * changes, so the view never sees the list change outside a reset. The delegate gets the path and
 * status through data() alone and derives colour and title from the status.
 */
#include "storage/FolderCompareRows.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "storage/FolderCompareModel.h"
#include "views/window/TextStyle.h"

#include <QFontDatabase>
#include <QPainter>

namespace {
constexpr int compareDotSize = 8;
constexpr int compareRowSpacing = 10;
constexpr int compareRowPadding = 6;
} // namespace

QColor CompareStatuses::color(CompareStatus status)
{
    switch (status) {
    case CompareStatus::onlyLeft:
        return ColorPalette::blue;
    case CompareStatus::onlyRight:
        return ColorPalette::purple;
    case CompareStatus::different:
        return ColorPalette::amber;
    case CompareStatus::identical:
        // Leaves the switch for the shared return below, which also gives any value outside the
        // enum a colour.
        break;
    }
    return ColorPalette::green;
}

FolderCompareRows::FolderCompareRows(FolderCompareModel &model, QObject *parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_rows(model.visibleItems())
{
    // The first fill happened in the initializer list; from here on both signals replace the rows.
    connect(&model, &FolderCompareModel::itemsChanged, this, &FolderCompareRows::refill);
    connect(&model, &FolderCompareModel::showsIdenticalChanged, this, &FolderCompareRows::refill);
}

int FolderCompareRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has children, so a valid parent must report none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FolderCompareRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FolderComparisonItem &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.relativePath;
    case Qt::ToolTipRole:
        return row.relativePath + QStringLiteral(" — ") + CompareStatuses::title(row.status);
    case statusRole:
        return int(row.status);
    default:
        return {};
    }
}

void FolderCompareRows::refill()
{
    // The copy has to be swapped between these two calls, since views drop their indexes and
    // cached layout at the reset and read the new row count after it.
    beginResetModel();
    m_rows = m_model.visibleItems();
    endResetModel();
}

void FolderCompareRowDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto status = CompareStatus(index.data(FolderCompareRows::statusRole).toInt());
    const QColor tint = CompareStatuses::color(status);
    const QString title = CompareStatuses::title(status);
    const QRect area = option.rect.adjusted(compareRowPadding, 0, -compareRowPadding, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    // QRect's centre is a whole pixel, so the half is added back: in a row 29 high starting at 0
    // the centre is 14 and the dot spans 10.5 to 18.5, around the true middle of 14.5.
    painter->drawEllipse(
        QRectF(area.left(), area.center().y() - compareDotSize / 2.0 + 0.5, compareDotSize, compareDotSize));

    const QFont caption = TextStyles::font(TextStyle::caption);
    // The title is measured first and keeps its full width; the path gets what is left.
    const int titleWidth = QFontMetrics(caption).horizontalAdvance(title);
    const QRect titleArea(area.right() - titleWidth, area.top(), titleWidth, area.height());
    painter->setFont(caption);
    painter->setPen(ReadableColors::onSurfaces(tint, option.palette));
    painter->drawText(titleArea, Qt::AlignRight | Qt::AlignVCenter, title);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(option.font.pointSizeF());
    const int pathLeft = area.left() + compareDotSize + compareRowSpacing;
    // In a row 300 wide at 0 with a title of 60, the area runs from 6 to 293, the title starts at
    // 233 and the path at 24, which leaves the path 233 - 10 - 24 = 199.
    const QRect pathArea(pathLeft, area.top(), titleArea.left() - compareRowSpacing - pathLeft, area.height());
    painter->setFont(mono);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(pathArea, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(mono).elidedText(index.data().toString(), Qt::ElideRight, pathArea.width()));
    painter->restore();
}

QSize FolderCompareRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height depends on the font alone, for example 16 + 2 * 6 = 28, so all rows are equally
    // high, as the list's uniform sizes require.
    return { 200, option.fontMetrics.height() + 2 * compareRowPadding };
}
