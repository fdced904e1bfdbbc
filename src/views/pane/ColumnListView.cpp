/*
 * Shows one column's items as painted rows and turns pointer events into calls on the browser
 * model, its pane and its hover preview. ColumnItemsModel holds the items and ColumnRowDelegate
 * draws them, asking the browser at paint time whether a row is highlighted; both belong to the
 * view. Two copied items carry state between events: m_pressed from a press to its click or drag,
 * and m_hovered from the start of a hover to its end. A drop is handed to PaneDrops with the
 * destination the browser picks.
 */
#include "views/pane/ColumnListView.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "git/GitStatusBadge.h"
#include "pane/ColumnsBrowserModel.h"
#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "views/pane/PaneDrops.h"
#include "views/pane/WindowsFileIcon.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int iconSize = 16;
constexpr int partSpacing = 6;
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 3;
constexpr int rowGap = 1;
constexpr int chevronSize = 9;
constexpr qreal cornerRadius = 4;
constexpr qreal strokeOpacity = 0.92;

// The items of one column, as they are; replaced whole.
class ColumnItemsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<FileItem> &items() const { return m_items; }
    void setItems(const QList<FileItem> &items)
    {
        // The same list (shared data, or equal rows) disturbs nothing.
        if (items.constData() == m_items.constData() || items == m_items)
            return;
        beginResetModel();
        // The swap has to sit between the begin and end calls: the view drops its indexes and
        // layout on a reset, and would otherwise keep row numbers of the old list.
        m_items = items;
        endResetModel();
    }

    // A valid parent has no rows, which is what keeps the model flat.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_items[index.row()].name;
        return {};
    }

private:
    QList<FileItem> m_items;
};

// Paints from the FileItem behind the row rather than from the model's data(), so index rows must
// match m_model, the model of the same view.
class ColumnRowDelegate : public QStyledItemDelegate {
public:
    ColumnRowDelegate(ColumnsBrowserModel &browser, int level, const ColumnItemsModel &model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_browser(browser)
        , m_level(level)
        , m_model(model)
    {
    }

    qreal highlightOpacity = 0.4;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const FileItem &item = m_model.items().at(index.row());
        // The half pixels put the 1 px stroke on pixel centres, where it stays sharp; the extra
        // rowGap at the bottom separates the fills of neighbouring highlighted rows.
        const QRectF row = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - rowGap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_browser.isHighlighted(m_level, item)) {
            QColor fill = ColorPalette::indigo;
            fill.setAlphaF(float(highlightOpacity));
            QColor stroke = ColorPalette::indigo;
            stroke.setAlphaF(float(strokeOpacity));
            painter->setBrush(fill);
            painter->setPen(QPen(stroke, 1));
            painter->drawRoundedRect(row, cornerRadius, cornerRadius);
        }
        const QRect content
            = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding - rowGap);
        // QRect::center() names a pixel, and + 0.5 moves to its middle. Content 17 px high from y
        // = 3 has its centre at 11, so the icon starts at 11 - 8 + 0.5 = 3.5.
        WindowsFileIcon { item, iconSize }.paint(painter,
            QRectF(content.left(), content.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize), option.widget);
        // The last free column, inclusive. For a row 222 px wide at x = 0 it is 215; a chevron
        // then covers 207 to 215 and leaves 202 for the name.
        int right = content.right();
        if (item.isBrowsableFolder()) {
            const QColor secondary = option.palette.color(QPalette::PlaceholderText);
            painter->drawPixmap(
                QRect(right - chevronSize + 1, content.center().y() - chevronSize / 2, chevronSize, chevronSize),
                Symbols::pixmap(
                    QStringLiteral("chevron.right"), chevronSize, secondary, painter->device()->devicePixelRatioF()));
            right -= chevronSize + 4;
        }
        const int nameLeft = content.left() + iconSize + partSpacing;
        const std::optional<GitFileChange> change = m_browser.pane().gitChange(item);
        QSize badgeSize;
        if (change)
            badgeSize = GitStatusBadge { *change, true }.sizeHint(option.font);
        // The badge's width is taken off before eliding, so a long name gives way to the badge.
        // With right = 202 and nameLeft = 28 there are 174 px, or 148 beside a 20 px badge; in a
        // very narrow row the room stops at 0.
        const int room = qMax(0, right - nameLeft - (change ? badgeSize.width() + partSpacing : 0));
        const QFontMetrics metrics(option.font);
        const QString shown = metrics.elidedText(item.name, Qt::ElideRight, room);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(
            QRect(nameLeft, content.top(), room, content.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (change) {
            // The badge follows the text as shown, not the column's edge: a name 60 px wide from x
            // = 28 puts it at 28 + 60 + 6 = 94.
            const int badgeLeft = nameLeft + qMin(metrics.horizontalAdvance(shown), room) + partSpacing;
            GitStatusBadge { *change, true }.paint(
                painter, QRect(badgeLeft, content.top(), badgeSize.width(), content.height()), option.font);
        }
        painter->restore();
    }

    // Must not depend on the index, because the view is set to uniform item sizes. A 15 px font
    // gives max(16, 15) + 2 * 3 + 1 = 23 px; the 8 px off the width match the 4 px viewport
    // margins on both sides.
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

// The cast holds because the constructor makes m_model a ColumnItemsModel, a type the header
// cannot name since it is local to this file.
ColumnItemsModel &itemsModel(QAbstractListModel *model)
{
    return *static_cast<ColumnItemsModel *>(model);
}

} // namespace

ColumnListView::ColumnListView(ColumnsBrowserModel &browser, int level, QWidget *parent)
    : QListView(parent)
    , m_browser(browser)
    , m_level(level)
    , m_model(new ColumnItemsModel(this))
    , m_dragRunner(&PaneDrops::dragOut)
{
    setModel(m_model);
    setItemDelegate(new ColumnRowDelegate(browser, level, itemsModel(m_model), this));
    setUniformItemSizes(true);
    // The view's own selection stays off, as the highlight is the browser's answer in
    // ColumnRowDelegate::paint().
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(columnWidth);
    setViewportMargins(4, 4, 4, 4);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is there for short lists too keeps the row width the same whatever the
    // number of items.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a button is down and hoverOver() would not be
    // reached.
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // Rows move under a resting pointer: the card would stay beside a row no longer there.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnListView::endHover);
}

void ColumnListView::setItems(const QList<FileItem> &items)
{
    itemsModel(m_model).setItems(items);
}

const QList<FileItem> &ColumnListView::items() const
{
    return itemsModel(m_model).items();
}

int ColumnListView::rowOf(const QString &location) const
{
    const QList<FileItem> &listed = items();
    for (int row = 0; row < listed.size(); ++row) {
        if (listed[row].location() == location)
            return row;
    }
    return -1;
}

QRect ColumnListView::rowRect(int row) const
{
    // A row out of range, such as the -1 of rowOf(), gives an invalid index and so an empty
    // rectangle.
    return visualRect(m_model->index(row, 0));
}

void ColumnListView::setHoverPreviewsEnabled(bool enabled)
{
    m_hoverPreviewsEnabled = enabled;
    if (!enabled)
        m_hovered.reset();
}

void ColumnListView::setHighlightOpacity(qreal opacity)
{
    // The delegate reads the opacity while painting, so the new value shows only after the repaint
    // asked for here.
    static_cast<ColumnRowDelegate *>(itemDelegate())->highlightOpacity = opacity;
    viewport()->update();
}

std::optional<FileItem> ColumnListView::itemAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return std::nullopt;
    // A copy, so that a pressed or hovered item stays usable after setItems() replaces the list.
    return items().at(index.row());
}

// A click acts on release, so that pressing a row of a selection and dragging it keeps the
// selection; a drag started from the press ends the click.
void ColumnListView::mousePressEvent(QMouseEvent *event)
{
    endHover();
    const QPoint position = event->position().toPoint();
    // A press beside the rows or with another button clears m_pressed, so the release that follows
    // clicks nothing.
    m_pressed = event->button() == Qt::LeftButton ? itemAt(position) : std::nullopt;
    m_pressPosition = position;
    event->accept();
}

void ColumnListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        hoverOver(itemAt(position), position);
        return;
    }
    // With a start distance of 10, a move by (6, 3) adds up to 9 and is still a click, while (7,
    // 3) starts the drag. m_pressed is emptied before the runner is called, so a later release
    // finds no click to make.
    if (!m_pressed || (position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Only the pressed row goes, whatever else is selected.
    const FileItem dragged = *std::exchange(m_pressed, std::nullopt);
    m_dragRunner(this, PaneDrops::dragData(dragged));
}

void ColumnListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The click goes to the row that was pressed, not the one under the pointer now. Releasing
    // another button empties m_pressed as well and so cancels the click.
    if (const std::optional<FileItem> clicked = std::exchange(m_pressed, std::nullopt);
        clicked && event->button() == Qt::LeftButton)
        m_browser.click(m_level, *clicked, event->modifiers());
    event->accept();
}

// The first release of the pair has already clicked the row. m_pressed is left empty here, so the
// second release does not click it again.
void ColumnListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<FileItem> item = itemAt(event->position().toPoint()))
        m_browser.pane().open(*item);
    event->accept();
}

void ColumnListView::leaveEvent(QEvent *event)
{
    endHover();
    QListView::leaveEvent(event);
}

void ColumnListView::hideEvent(QHideEvent *event)
{
    endHover();
    QListView::hideEvent(event);
}

void ColumnListView::contextMenuEvent(QContextMenuEvent *event)
{
    endHover();
    // Stays empty over blank space, and the signal is sent all the same.
    QSet<QUrl> targets;
    if (const std::optional<FileItem> item = itemAt(event->pos()))
        targets = PaneSelection::actionTargetURLs(item->url(), m_browser.pane().selection());
    Q_EMIT itemMenuRequested(targets, event->globalPos());
    event->accept();
}

void ColumnListView::hoverOver(const std::optional<FileItem> &item, const QPoint &position)
{
    // Moves within one row must not end and restart its hover.
    if (item && m_hovered && item->location() == m_hovered->location())
        return;
    // The old hover ends before the tests below, so moving on to a file or blank space ends it
    // too.
    endHover();
    if (!item || !m_hoverPreviewsEnabled || !item->isBrowsableFolder())
        return;
    m_hovered = item;
    const QRect row = visualRect(indexAt(position));
    // Sent before beginHover(), so a listener knows the row's place by the time the preview
    // begins.
    Q_EMIT hoverStarted(QRect(viewport()->mapToGlobal(row.topLeft()), row.size()));
    m_browser.hoverPreview().beginHover(*item, m_browser.pane().showHidden());
}

void ColumnListView::endHover()
{
    if (!m_hovered)
        return;
    // Emptied before the call, so an endHover() reached from within it returns at once.
    const FileItem item = *std::exchange(m_hovered, std::nullopt);
    m_browser.hoverPreview().endHover(item);
}

void ColumnListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (PaneDrops::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Answered here as on entry, because the base class goes by the model's mime types and
// ColumnItemsModel names none for files.
void ColumnListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (PaneDrops::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColumnListView::dropEvent(QDropEvent *event)
{
    PaneDrops::drop(m_browser.pane(), event, m_browser.dropDestination(m_level, itemAt(event->position().toPoint())));
}

#include "moc_ColumnListView.cpp"
