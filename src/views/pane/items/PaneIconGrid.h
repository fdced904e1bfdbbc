#pragma once

#include "views/pane/items/PaneItemsView.h"

#include <utility>

class FileListModel;
class FilePaneView;
class GridThumbnailLoader;
class IconGridDelegate;

// The icon presentation of a pane: a vertically scrolling grid of 96 x 104 tiles, 8 apart in
// both directions and 10 in from the edges, as many columns as fit the width, spread evenly. It
// is a list view over the pane's list model (the same rows as the list, in listing order) with
// uniform cells and a painting delegate, so 100,000 entries cost no widget per tile and one
// O(n) pass of the layout per change.
//
// Selection is the pane's `selection`, shown by the tiles; clicks, drags, context clicks and
// hover previews as `PaneItemsView` says.
// - A click follows `PaneSelection::outcome` (Ctrl toggles, Shift takes the range from the anchor)
//   and stores the outcome in the pane and the pane view's `selectionAnchor`.
// - The arrow keys step one item in listing order (up and down too, not a row) from the anchor,
//   or select the first item when there is none, and scroll it to the centre.
// - A double click first applies the click, then opens the item; Return opens the selection.
// Files dropped on a folder tile go into that folder; on a file tile, the empty area or the inset
// around the tiles, into the pane's folder (`PaneDrops`).
class PaneIconGrid : public PaneItemsView {
    Q_OBJECT
public:
    static constexpr int tileWidth = 96;
    static constexpr int tileHeight = 104;
    static constexpr int tileSpacing = 8;
    static constexpr int inset = 10;
    static constexpr int thumbnailSize = 58;

    PaneIconGrid(FilePaneView &view, FileListModel &model, QWidget *parent = nullptr);

    FileListModel &listModel() const { return m_model; }
    // The tiles' pictures: thumbnails of files and, while folder content previews are on
    // ("folderContentPreviewsEnabled"), covers of folders.
    GridThumbnailLoader &thumbnails() const { return *m_thumbnails; }
    bool showsFolderContentPreviews() const { return m_showsFolderContentPreviews; }
    // Whether the tile of `item` shows as selected.
    bool isShownSelected(const FileItem &item) const;
    // The locations of the items whose tiles meet the viewport.
    QSet<QString> visibleLocations() const;
    // The tile's rectangle of `row`, in viewport coordinates.
    QRect tileRect(int row) const;
    // Steps the selection by `step` items from the anchor (the arrow keys).
    void moveSelection(int step);

protected:
    PaneViewModel &pane() const override;
    const QList<FileItem> &listedItems() const override;
    QRect hitRect(const QRect &cell) const override;
    void clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers) override;
    QUrl dropDestination(const FileItem *item) const override;
    void showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The rows whose cells meet the viewport: the first and one past the last.
    std::pair<int, int> visibleRows() const;
    void showPaneSelection();
    void fitColumns();

    FilePaneView &m_view;
    FileListModel &m_model;
    IconGridDelegate *m_delegate;
    GridThumbnailLoader *m_thumbnails;
    bool m_showsFolderContentPreviews = false;
    // The locations of the selected items, so a tile tells its state without a URL per paint.
    QSet<QString> m_selectedLocations;
};
