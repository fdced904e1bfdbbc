#pragma once

#include <QListView>
#include <QSet>
#include <QString>

#include <functional>

struct FileItem;
class FileListModel;
class FilePaneView;
class GridThumbnailLoader;
class IconGridDelegate;
class QMimeData;

// The icon presentation of a pane: a vertically scrolling grid of 96 x 104 tiles, 8 apart in
// both directions and 10 in from the edges, as many columns as fit the width, spread evenly. It
// is a list view over the pane's list model (the same rows as the list, in listing order) with
// uniform cells and a painting delegate, so 100,000 entries cost no widget per tile and one
// O(n) pass of the layout per change.
//
// Selection is the pane's `selection`, shown by the tiles; the grid keeps no selection of its own.
// - A click (a press and a release without a drag between) follows `PaneSelection::outcome`
//   (Ctrl toggles, Shift takes the range from the anchor) and stores the outcome in the pane
//   and the pane view's `selectionAnchor`. Dragging changes no selection.
// - The arrow keys step one item in listing order (up and down too, not a row) from the anchor,
//   or select the first item when there is none, and scroll it to the centre.
// - A double click first applies the click, then opens the item; Return opens the selection.
// - A context click keeps the selection: the menu acts on `PaneSelection::actionTargetURLs`.
// Dragging a tile offers its URL alone. Files dropped on a folder tile go into that folder, on a
// file tile or the empty area into the pane's folder (`PaneDrops`).
class PaneIconGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int tileWidth = 96;
    static constexpr int tileHeight = 104;
    static constexpr int tileSpacing = 8;
    static constexpr int inset = 10;
    static constexpr int thumbnailSize = 58;

    // Runs a drag of `data` out of `source`; tests replace the system's drag.
    using DragRunner = std::function<void(QWidget *source, QMimeData *data)>;

    PaneIconGrid(FilePaneView &view, FileListModel &model, QWidget *parent = nullptr);

    FileListModel &listModel() const { return m_model; }
    // The tiles' pictures: thumbnails of files and, while folder content previews are on
    // ("folderContentPreviewsEnabled"), covers of folders.
    GridThumbnailLoader &thumbnails() const { return *m_thumbnails; }
    bool showsFolderContentPreviews() const { return m_showsFolderContentPreviews; }
    // Whether the tile of `item` shows as selected.
    bool isShownSelected(const FileItem &item) const;
    // The tile's rectangle of `row`, in viewport coordinates.
    QRect tileRect(int row) const;
    // Steps the selection by `step` items from the anchor (the arrow keys).
    void moveSelection(int step);
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The listed item whose tile is at `position` (viewport coordinates), if any.
    const FileItem *itemAt(const QPoint &position) const;
    // The item the left button went down on, while the press lasts and it is still listed.
    const FileItem *pressedItem() const;
    void clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers);
    void showPaneSelection();
    void fitColumns();

    FilePaneView &m_view;
    FileListModel &m_model;
    IconGridDelegate *m_delegate;
    GridThumbnailLoader *m_thumbnails;
    bool m_showsFolderContentPreviews = false;
    DragRunner m_dragRunner;
    // The locations of the selected items, so a tile tells its state without a URL per paint.
    QSet<QString> m_selectedLocations;
    // Where the left button went down on a tile, for telling a drag from a click.
    QPoint m_pressPosition;
    QString m_pressedLocation;
    Qt::KeyboardModifiers m_pressModifiers;
};
