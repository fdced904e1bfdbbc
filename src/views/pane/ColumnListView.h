#pragma once

#include "core/FileItem.h"

#include <QListView>
#include <QPoint>

#include <functional>
#include <optional>

class ColumnsBrowserModel;
class QAbstractListModel;
class QMimeData;

// One column of the columns browser: a list of uniform rows over a flat model of the column's
// items (no widget per row), each painted with its tile icon, name, git badge and, for a folder,
// a chevron; highlighted rows (selected, or the folder open to the right) get the accent fill.
//
// The selection is the pane's, not the view's: a click (on release, so a drag from a selected row
// keeps the selection) goes to the browser model (plain, Ctrl or Shift), a double click opens the
// item through the pane. Dragging a row drags its URL alone,
// whatever is selected; files dropped on a row go where the browser model says (the row's folder,
// else the folder this column lists), moved, or copied with Ctrl. While the pointer rests on a
// folder row the browser's hover preview presents it; leaving the row or pressing ends that.
class ColumnListView : public QListView {
    Q_OBJECT
public:
    static constexpr int columnWidth = 230;
    // Runs a drag of `data` out of `source` (PaneDrops::dragOut; tests pass their own).
    using DragRunner = std::function<void(QWidget *source, QMimeData *data)>;

    ColumnListView(ColumnsBrowserModel &browser, int level, QWidget *parent = nullptr);

    int level() const { return m_level; }
    void setItems(const QList<FileItem> &items);
    const QList<FileItem> &items() const;
    // The row of the item at `location`, or -1.
    int rowOf(const QString &location) const;
    // The visual rectangle of `row` in viewport coordinates.
    QRect rowRect(int row) const;
    // Whether hovering folder rows presents previews.
    void setHoverPreviewsEnabled(bool enabled);
    // The opacity of the highlighted rows' fill.
    void setHighlightOpacity(qreal opacity);
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

Q_SIGNALS:
    // The context menu for the items an action on the row at `position` (viewport) applies to.
    void itemMenuRequested(const QSet<QUrl> &targets, const QPoint &globalPosition);
    // The pointer came to rest on a folder row at `rowRect` (global coordinates): where its card goes.
    void hoverStarted(const QRect &rowRect);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::optional<FileItem> itemAt(const QPoint &position) const;
    void hoverOver(const std::optional<FileItem> &item, const QPoint &position);
    void endHover();

    ColumnsBrowserModel &m_browser;
    int m_level;
    QAbstractListModel *m_model;
    std::optional<FileItem> m_pressed;
    QPoint m_pressPosition;
    std::optional<FileItem> m_hovered;
    bool m_hoverPreviewsEnabled = true;
    DragRunner m_dragRunner;
};
