#pragma once

#include <QListView>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

struct FileItem;
class FolderHoverPresenter;
class PaneViewModel;
class QMimeData;

// What the icon grid and the columns share as painted list views of a pane's items: the view keeps
// no selection, the pane does.
// - A click (a press and a release with no drag between) goes to `clickItem` with the modifiers
//   held at the press; a double click opens the item through the pane.
// - Dragging an item offers its URL alone, whatever else is selected; dragging changes no
//   selection.
// - A context click asks for the menu of `PaneSelection::actionTargetURLs` of the item and the
//   pane's selection (none below the items), and keeps the selection.
// - Files dropped on an item, on the empty area or on the margin around the items go where
//   `dropDestination` says (`PaneDrops`).
// - While the pointer rests on an item, the hover presenter is told (folder previews); leaving,
//   pressing, scrolling or hiding ends that.
class PaneItemsView : public QListView {
    Q_OBJECT
public:
    // Runs a drag of `data` out of `source` (PaneDrops::dragOut; tests pass their own).
    using DragRunner = std::function<void(QWidget *source, QMimeData *data)>;

    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    // Where resting on a folder shows its preview; none: no previews.
    void setHoverPresenter(FolderHoverPresenter *presenter);

protected:
    explicit PaneItemsView(QWidget *parent);

    virtual PaneViewModel &pane() const = 0;
    // The items, one a row of the view.
    virtual const QList<FileItem> &listedItems() const = 0;
    // The part of a row's cell that is its item (the tile of a grid cell); the whole cell by default.
    virtual QRect hitRect(const QRect &cell) const;
    virtual void clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers) = 0;
    // Where files dropped on `item` (none: beside every item) go.
    virtual QUrl dropDestination(const FileItem *item) const = 0;
    virtual void showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition) = 0;

    // The item whose hit area holds `position` (viewport coordinates), if any.
    const FileItem *itemAt(const QPoint &position) const;

    bool event(QEvent *event) override;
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
    // The item the left button went down on, while the press lasts and it is still listed.
    const FileItem *pressedItem() const;
    void hoverAt(const QPoint &position);
    void endHover();

    DragRunner m_dragRunner;
    QPointer<FolderHoverPresenter> m_hoverPresenter;
    QPoint m_pressPosition;
    QString m_pressedLocation;
    Qt::KeyboardModifiers m_pressModifiers;
};
