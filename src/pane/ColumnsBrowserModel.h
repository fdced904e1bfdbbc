#pragma once

#include "core/FileItem.h"
#include "pane/FolderHoverPreviewStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class PaneViewModel;
class SFTPConnectionManager;

// The state of a pane's Miller-columns browser: the pane's folder as the first column (level 0,
// the pane's own `items`, filtered and sorted by the pane), then one column per folder the user
// opened by a click (`stack`: entry i is listed at level i + 1).
//
// Stack columns are listed here, through the location's backend off the GUI thread: a local
// folder in folder-first name order, a remote one in the server's order. Listings are kept by
// column key ("<generation>|<1 or 0 for hidden files shown>|<folder path>"), so raising
// `generation` or toggling hidden files makes every kept listing unreachable; once more than
// `storedListingLimit` are kept, those of folders no longer open are dropped. A folder that cannot
// be read shows the reason in its column and is kept only while its column stays open: opening it
// again lists it again. A listing that arrives for a key no longer current is dropped.
//
// The pane's folder changing empties the stack; a new listing of the pane (`contentsRevision`) or a
// toggle of hidden files lists every open column again and resets the hover previews. Of the
// pane's state only the selection is written, by `click`.
class ColumnsBrowserModel : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype storedListingLimit = 16;

    enum class ColumnState { listed, loading, failed };
    struct Column {
        QUrl folder;
        ColumnState state = ColumnState::loading;
        QList<FileItem> items;
        QString errorText; // when failed
    };

    // Remote folders are listed through `connections` (the shared manager when none is given).
    explicit ColumnsBrowserModel(
        PaneViewModel &pane, QObject *parent = nullptr, SFTPConnectionManager *connections = nullptr);

    PaneViewModel &pane() const { return m_pane; }
    const QList<QUrl> &stack() const { return m_stack; }
    qint64 generation() const { return m_generation; }
    const std::optional<QUrl> &anchor() const { return m_anchor; }
    int columnCount() const { return int(m_stack.size()) + 1; }
    // The column at `level` (0 is the pane's folder), as it should show now.
    Column column(int level) const;
    QString columnKey(const QUrl &folder) const;
    // How many stack listings are kept.
    qsizetype storedListings() const { return m_loaded.size(); }
    FolderHoverPreviewStore &hoverPreview() { return m_hoverPreview; }

    // Whether the row of `item` at `level` shows highlighted: selected, or the folder open to its right.
    bool isHighlighted(int level, const FileItem &item) const;

    // A click on `item` in the column at `level`. With Ctrl or Shift only the selection changes;
    // a plain click selects the item alone, closes the columns right of `level` and, for a
    // browsable folder, opens its column.
    void click(int level, const FileItem &item, Qt::KeyboardModifiers modifiers);
    // Where files dropped on a row of `level` go: into the row's folder (a link's target), or for
    // any other row (or none), into the folder that column lists.
    QUrl dropDestination(int level, const std::optional<FileItem> &row) const;

Q_SIGNALS:
    // Columns opened or closed, or every stack column is listed anew.
    void columnsChanged();
    // The column at `level` got its listing or its failure.
    void columnChanged(int level);

private:
    struct Failure {
        QString key;
        QString text;
    };

    void invalidateAll();
    void listOpenColumns();
    void storeListing(const QString &key, QList<FileItem> items);
    static QCoro::Task<> list(QPointer<ColumnsBrowserModel> self, QUrl folder, QString key, bool showHidden,
        SFTPConnectionManager *connections);

    PaneViewModel &m_pane;
    SFTPConnectionManager *m_connections;
    QList<QUrl> m_stack;
    QHash<QString, QList<FileItem>> m_loaded;
    QSet<QString> m_loading;
    QHash<QUrl, Failure> m_failures; // by folder, only of open columns
    qint64 m_generation = 0;
    std::optional<QUrl> m_anchor;
    FolderHoverPreviewStore m_hoverPreview;
};
