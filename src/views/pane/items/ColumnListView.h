#pragma once

#include "core/FileItem.h"
#include "views/pane/items/PaneItemsView.h"

class ColumnsBrowserModel;
class QAbstractListModel;

// One column of the columns browser: a list of uniform rows over a flat model of the column's
// items (no widget per row), each painted with its tile icon, name, git badge and, for a folder,
// a chevron; highlighted rows (selected, or the folder open to the right) get the accent fill.
//
// Clicks, drags, drops, context clicks and hover previews as `PaneItemsView` says: a click goes to
// the browser model (plain, Ctrl or Shift), a double click opens the item through the pane, and
// files dropped on a row go where the browser model says (the row's folder, else the folder this
// column lists), moved, or copied with Ctrl.
class ColumnListView : public PaneItemsView {
    Q_OBJECT
public:
    static constexpr int columnWidth = 230;

    ColumnListView(ColumnsBrowserModel &browser, int level, QWidget *parent = nullptr);

    int level() const { return m_level; }
    void setItems(const QList<FileItem> &items);
    const QList<FileItem> &items() const;
    // The row of the item at `location`, or -1.
    int rowOf(const QString &location) const;
    // The visual rectangle of `row` in viewport coordinates.
    QRect rowRect(int row) const;
    // The opacity of the highlighted rows' fill.
    void setHighlightOpacity(qreal opacity);

Q_SIGNALS:
    // The context menu for the items an action on a row applies to (none: the column's folder).
    void itemMenuRequested(const QSet<QUrl> &targets, const QPoint &globalPosition);

protected:
    PaneViewModel &pane() const override;
    const QList<FileItem> &listedItems() const override { return items(); }
    void clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers) override;
    QUrl dropDestination(const FileItem *item) const override;
    void showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition) override;

private:
    ColumnsBrowserModel &m_browser;
    int m_level;
    QAbstractListModel *m_model;
};
