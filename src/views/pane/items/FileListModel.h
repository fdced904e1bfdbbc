#pragma once

#include "core/FileItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <optional>

class PaneViewModel;

// The rows of a pane's list: its view model's `items`, in the order the pane publishes them, in
// four columns ("Name", "Date modified", "Type", "Size"). It holds no file state of its own: it
// mirrors the pane and announces each change as narrowly as it can, so a view over 100,000 rows
// stays put:
// - a relisting that changed nothing is never announced (the pane sends nothing);
// - entries that came and went, with the others in the same order: row removals and insertions in
//   contiguous ranges, then `dataChanged` for records that changed in place;
// - the same entries in a new order (a re-sort): one layout change that carries the selection
//   and the current row with their items;
// - the records kept (copies of them) in their order among many new ones (a folder shown before it
//   was read whole, then whole): one layout change likewise, as inserting so many ranges would move
//   the rows after each of them;
// - a new folder, or a re-sort together with new entries: one reset.
// Finding which is which costs one hash table over the locations, O(n), except for a re-sort,
// whose rows the pane gives (`PaneViewModel::previousRows`). Sorting from the header (`sort`) only
// asks the pane for the order; the pane sorts off this thread and the change arrives as above.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, dateModifiedColumn, typeColumn, sizeColumn, columnCount_ };
    explicit FileListModel(PaneViewModel &pane, QObject *parent = nullptr);

    PaneViewModel &pane() const { return m_pane; }
    const QList<FileItem> &items() const { return m_items; }
    const FileItem &item(int row) const { return m_items.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The modification date as the list shows it: day, abbreviated month, year, hour and minute,
    // in the order and with the separators of the locale.
    static QString dateText(const QDateTime &date);

Q_SIGNALS:
    // Around every update from the pane, so that a view can tell its own selection changes from
    // those the update causes.
    void updateStarted();
    void updateFinished();

private:
    void syncFromPane();
    // `nextRows` maps each location in `next` to its row there.
    void applyInPlaceChanges(const QList<FileItem> &next, const QHash<FileItem::LocationKey, int> &nextRows);
    // `newRows` maps each row now to its row in `next`.
    void applyReorder(const QList<FileItem> &next, const QList<int> &newRows);
    QList<int> newRowsOf(const QHash<FileItem::LocationKey, int> &nextRows) const;
    // For each row, its row in `next`, when every row has a copy there (FileItem::isCopyOf), in
    // the same order, among more than a few ranges of new ones; none otherwise. One pass over
    // `next` that reads no text.
    std::optional<QList<int>> rowsAmongMany(const QList<FileItem> &next) const;
    void reset(const QList<FileItem> &next);
    void announceRowsChanged(int first, int last, const QList<int> &roles = {});

    PaneViewModel &m_pane;
    QList<FileItem> m_items;
    bool m_hadGitSnapshot = false;
};
