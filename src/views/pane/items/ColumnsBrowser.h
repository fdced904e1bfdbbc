#pragma once

#include <QScrollArea>
#include <QSet>
#include <QUrl>

#include <functional>

class AppearanceSettings;
class ColumnListView;
class ColumnsBrowserModel;
class FolderHoverPresenter;
class FolderHoverPreviewCard;
class PaneViewModel;
class QHBoxLayout;
class QMenu;
class QMimeData;
class SFTPConnectionManager;

// The Miller-columns presentation of a pane: the pane's folder as the first column, then a column
// per folder opened by a click (see ColumnsBrowserModel), side by side in a row that scrolls
// horizontally. A stack column shows a spinner while it is listed and the reason in its place
// when its folder cannot be read. Each column is one list view; rows are painted, never widgets.
// The browser shows the folder hover previews of its own store (FolderHoverPresenter, which follows
// "folderHoverPreviewsEnabled"), and follows "selectionHighlightOpacity".
// It takes no keys of its own.
class ColumnsBrowser : public QScrollArea {
    Q_OBJECT
public:
    // Fills a context menu for the URLs an action on a row applies to (none: the folder's menu).
    using MenuBuilder = std::function<void(QMenu &, const QSet<QUrl> &)>;

    ColumnsBrowser(PaneViewModel &pane, MenuBuilder menuItems, QWidget *parent = nullptr,
        SFTPConnectionManager *connections = nullptr, AppearanceSettings *settings = nullptr);
    ~ColumnsBrowser() override;

    ColumnsBrowserModel &model() const { return *m_model; }
    int columnCount() const;
    // The list of the column at `level`; null while that column shows its spinner or its failure.
    ColumnListView *columnView(int level) const;
    // The text a stack column shows in place of its list (its failure), empty otherwise.
    QString columnMessage(int level) const;
    FolderHoverPreviewCard &hoverCard() const;
    // How the columns drag rows out (PaneDrops::dragOut; tests pass their own).
    void setDragRunner(std::function<void(QWidget *, QMimeData *)> runner);

private:
    struct ColumnSlot;

    void syncColumns();
    void showColumn(int level);
    ColumnSlot makeSlot(int level);
    void applySettings();

    PaneViewModel &m_pane;
    MenuBuilder m_menuItems;
    AppearanceSettings &m_settings;
    ColumnsBrowserModel *m_model;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    std::vector<ColumnSlot> m_columns;
    FolderHoverPresenter *m_hoverPresenter;
    std::function<void(QWidget *, QMimeData *)> m_dragRunner;
};
