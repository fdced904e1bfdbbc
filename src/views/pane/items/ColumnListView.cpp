/*
 * Shows one level of the columns browser as a list. The rows live in a small model whose list is
 * replaced whole, and a delegate draws them, asking the browser at paint time which row is
 * highlighted and which Git change a file has. Clicks and drop targets go to the browser together
 * with the column's level, so the highlight is decided there and not by the view; requests for the
 * item menu leave as a signal.
 */
#include "views/pane/items/ColumnListView.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "git/GitStatusBadge.h"
#include "pane/ColumnsBrowserModel.h"
#include "pane/PaneViewModel.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int iconSize = 16;
constexpr int rowPartSpacing = 6;
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 3;
// Left empty at the bottom of each row, so that the highlights of neighbouring rows do not touch.
constexpr int rowGap = 1;
constexpr int chevronSize = 9;
constexpr qreal rowCornerRadius = 4;
constexpr qreal strokeOpacity = 0.92;

// The items of one column, as they are; replaced whole.
class ColumnItemsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<FileItem> &items() const { return m_items; }
    // A reset makes the attached view drop its current index and lay its rows out again, which is
    // why an unchanged list is worth detecting. Comparing the data pointers settles shared lists
    // without looking at a single row.
    void setItems(const QList<FileItem> &items)
    {
        // The same list (shared data, or equal rows) disturbs nothing.
        if (items.constData() == m_items.constData() || items == m_items)
            return;
        beginResetModel();
        m_items = items;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        // The delegate draws from `items()` directly; the name is given here for those who ask the
        // model, such as accessibility tools.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_items[index.row()].name;
        return {};
    }

private:
    QList<FileItem> m_items;
};

// Draws a row from the model's `FileItem` rather than through `data`. It holds references to the
// browser and the model, so both must outlive its last paint.
class ColumnRowDelegate : public QStyledItemDelegate {
public:
    ColumnRowDelegate(ColumnsBrowserModel &browser, int level, const ColumnItemsModel &model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_browser(browser)
        , m_level(level)
        , m_model(model)
    {
    }

    // Applies to the highlight's fill only; the outline keeps `strokeOpacity`.
    qreal highlightOpacity = 0.4;

    // `behind` follows the colour the contents lie on: first the row's base, then the highlight
    // mixed over it. The icon and the badge are given that colour, so the highlight has to be
    // dealt with before them.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const FileItem &item = m_model.items().at(index.row());
        // The half pixels put the 1-pixel outline on whole pixels, which keeps it sharp. In a row
        // 23 pixels high the rectangle runs from 0.5 to 21.5, the outline covers 0 to 22, and the
        // last pixel stays free as the gap.
        const QRectF row = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - rowGap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor behind = ReadableColors::rowBase(option.palette);
        if (m_browser.isHighlighted(m_level, item)) {
            QColor fill = ColorPalette::indigo;
            fill.setAlphaF(float(highlightOpacity));
            QColor stroke = ColorPalette::indigo;
            stroke.setAlphaF(float(strokeOpacity));
            painter->setBrush(fill);
            painter->setPen(QPen(stroke, 1));
            painter->drawRoundedRect(row, rowCornerRadius, rowCornerRadius);
            behind = ReadableColors::laidOver(fill, behind);
        }
        const QRect content
            = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding - rowGap);
        WindowsFileIcon { item, iconSize }.paint(
            painter, QRectF(content.left(), content.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize), behind);
        // The last column still free for the name and badge; the chevron moves it left. With 200
        // the chevron covers 192 to 200 and `right` becomes 200 - 13 = 187, leaving 4 pixels
        // between.
        int right = content.right();
        if (item.isBrowsableFolder()) {
            const QColor secondary = option.palette.color(QPalette::PlaceholderText);
            painter->drawPixmap(
                QRect(right - chevronSize + 1, content.center().y() - chevronSize / 2, chevronSize, chevronSize),
                Symbols::pixmap(
                    QStringLiteral("chevron.right"), chevronSize, secondary, painter->device()->devicePixelRatioF()));
            right -= chevronSize + 4;
        }
        const int nameLeft = content.left() + iconSize + rowPartSpacing;
        const std::optional<GitFileChange> change = m_browser.pane().gitChange(item);
        // Measured before the name is cut, so that a long name gives way and the badge keeps its
        // full width.
        QSize badgeSize;
        if (change)
            badgeSize = GitStatusBadge { *change, true }.sizeHint(option.font);
        // With `right` 187, `nameLeft` 28 and a badge 20 wide, the name gets 187 - 28 - 26 = 133
        // pixels. A very narrow row would make this negative, hence the lower bound of 0.
        const int room = qMax(0, right - nameLeft - (change ? badgeSize.width() + rowPartSpacing : 0));
        const QFontMetrics metrics(option.font);
        const QString shown = metrics.elidedText(item.name, Qt::ElideRight, room);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(
            QRect(nameLeft, content.top(), room, content.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (change) {
            // The badge follows the name as drawn instead of standing at the right edge: a name 60
            // wide starting at 28 puts it at 28 + 60 + 6 = 94. The bound by `room` holds it in
            // place when even the cut text is wider than the room.
            const int badgeLeft = nameLeft + qMin(metrics.horizontalAdvance(shown), room) + rowPartSpacing;
            GitStatusBadge { *change, true }.paint(
                painter, QRect(badgeLeft, content.top(), badgeSize.width(), content.height()), option.font, behind);
        }
        painter->restore();
    }

    // The view has uniform item sizes and may use one row's hint for all, so this must not depend
    // on the index. A font 17 pixels high gives 17 + 6 + 1 = 24. The 8 taken off the width are the
    // viewport margins, 4 on each side.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int height = qMax(iconSize, QFontMetrics(option.font).height()) + 2 * verticalPadding + rowGap;
        return { ColumnListView::columnWidth - 8, height };
    }

private:
    ColumnsBrowserModel &m_browser;
    int m_level;
    const ColumnItemsModel &m_model;
};

// The cast is unchecked: it relies on being given the `ColumnItemsModel` that the view's
// constructor creates.
ColumnItemsModel &itemsModel(QAbstractListModel *model)
{
    return *static_cast<ColumnItemsModel *>(model);
}

} // namespace

// The model is created first because the delegate keeps a reference to it. The view is the parent
// of both.
ColumnListView::ColumnListView(ColumnsBrowserModel &browser, int level, QWidget *parent)
    : PaneItemsView(parent)
    , m_browser(browser)
    , m_level(level)
    , m_model(new ColumnItemsModel(this))
{
    setModel(m_model);
    setItemDelegate(new ColumnRowDelegate(browser, level, itemsModel(m_model), this));
    setUniformItemSizes(true);
    // A click in a column leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(columnWidth);
    setViewportMargins(4, 4, 4, 4);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the rows' room does not change when the list outgrows the view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void ColumnListView::setItems(const QList<FileItem> &items)
{
    itemsModel(m_model).setItems(items);
}

// Refers to the model's own list, which the next `setItems` may replace; copy what has to last
// longer.
const QList<FileItem> &ColumnListView::items() const
{
    return itemsModel(m_model).items();
}

// Searches from the top and returns the first row at `location`, or -1 when none is.
int ColumnListView::rowOf(const QString &location) const
{
    const QList<FileItem> &listed = items();
    for (int row = 0; row < listed.size(); ++row) {
        if (listed[row].isAt(location))
            return row;
    }
    return -1;
}

// In viewport coordinates, so the result changes with scrolling. A row outside the list, such as
// the -1 from `rowOf`, gives an empty rectangle.
QRect ColumnListView::rowRect(int row) const
{
    return visualRect(m_model->index(row, 0));
}

// The opacity is a plain field of the delegate that notifies nobody, so the repaint must be asked
// for here. The cast relies on the delegate set in the constructor.
void ColumnListView::setHighlightOpacity(qreal opacity)
{
    static_cast<ColumnRowDelegate *>(itemDelegate())->highlightOpacity = opacity;
    viewport()->update();
}

PaneViewModel &ColumnListView::pane() const
{
    return m_browser.pane();
}

void ColumnListView::clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers)
{
    m_browser.click(m_level, item, modifiers);
}

// A null `item` stands for no particular row; the browser then gets an empty optional and decides
// from the level alone.
QUrl ColumnListView::dropDestination(const FileItem *item) const
{
    return m_browser.dropDestination(m_level, item ? std::optional(*item) : std::nullopt);
}

void ColumnListView::showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition)
{
    Q_EMIT itemMenuRequested(targets, globalPosition);
}

#include "moc_ColumnListView.cpp"
