#pragma once

#include <QPointer>
#include <QSet>
#include <QTreeView>
#include <QUrl>

#include <array>
#include <optional>

class FileListDelegate;
class FileListModel;
class FileTagStore;
class FolderHoverPresenter;
class PaneViewModel;

// The list presentation of a pane: a flat table over `FileListModel` with uniform rows and a
// painting delegate, so a folder of 100,000 entries costs no widget per row. The table's selection
// is the pane's `selection`, both ways: a click or key changes the pane's selection, and a
// selection the pane sets (an operation, a reload) shows in the table. A header click asks the
// pane for that column's order; the header shows the pane's first sort key. A double click or
// Return opens the first selected item in listing order. Rows are never edited in place.
//
// Drags and drops as `PaneDrops` says: files dropped on a folder row go into that folder, else
// into the pane's folder; dragging a row offers that row's item alone. While a drag hovers over a
// folder row that row is the drop target (`dropTargetURL`) and is highlighted.
//
// While the pointer rests on a folder's name, the hover presenter shows that folder's preview
// beside the name; leaving it, pressing, scrolling or hiding ends that.
class PaneListView : public QTreeView {
    Q_OBJECT
public:
    // Column widths: minimum and ideal (the name column takes the rest, at least its minimum). A
    // pane too narrow for the ideal widths takes the date, kind and size columns down towards their
    // minimums, in that order, then the name column by up to the vertical scroll bar's width while
    // that shows, before the list scrolls sideways.
    static constexpr int nameMinimumWidth = 180;
    static constexpr int dateMinimumWidth = 130;
    static constexpr int dateIdealWidth = 150;
    static constexpr int typeMinimumWidth = 70;
    static constexpr int typeIdealWidth = 90;
    static constexpr int sizeMinimumWidth = 60;
    static constexpr int sizeIdealWidth = 80;

    PaneListView(PaneViewModel &pane, FileTagStore &tags, QWidget *parent = nullptr);

    FileListModel &listModel() const { return *m_model; }
    // The URLs of the selected rows.
    QSet<QUrl> selectedURLs() const;
    // Every row as one selection range (the base class builds it row by row).
    void selectAll() override;
    // The folder row a drag hovers over now, if any.
    const std::optional<QUrl> &dropTargetURL() const { return m_dropTargetURL; }
    // Where resting on a folder shows its preview; none: no previews.
    void setHoverPresenter(FolderHoverPresenter *presenter);
    // After re-sorts alone, only a repaint: see m_pendingLayout.
    void doItemsLayout() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void showPaneSelection();
    void takeViewSelection();
    void showPaneSortOrder();
    void fitColumns();
    int minimumWidthOf(int column) const;
    // The folder item at `position` (viewport coordinates), if a browsable folder is there.
    std::optional<QUrl> folderAt(const QPoint &position) const;
    void setDropTargetURL(const std::optional<QUrl> &url);
    void hoverAt(const QPoint &position);
    void endHover();

    PaneViewModel &m_pane;
    FileListModel *m_model;
    FileListDelegate *m_delegate;
    std::optional<QUrl> m_dropTargetURL;
    // The widths of the date, kind and size columns as set (ideal, or as the user dragged them);
    // a narrow pane shows them narrower.
    std::array<int, 3> m_chosenWidths { dateIdealWidth, typeIdealWidth, sizeIdealWidth };
    bool m_fittingColumns = false;
    QPointer<FolderHoverPresenter> m_hoverPresenter;
    bool m_syncingSelection = false;
    // The tree view keeps an item per row and rebuilds all of them on every layout, a walk over
    // 100,000 rows on the GUI thread after a re-sort. In a flat list those items depend only on the
    // row count and the first row's height, and nothing else a layout sets changes with the order:
    // a layout asked for by re-sorts alone, with both as at the last full layout, only repaints.
    // (Laying out updates the scroll bars too, which repaints them even when nothing changed.)
    enum class PendingLayout { none, reorder, full };
    PendingLayout m_pendingLayout = PendingLayout::full;
    int m_laidOutRows = 0;
    int m_laidOutRowHeight = 0;
};
