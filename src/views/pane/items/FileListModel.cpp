#include "views/pane/items/FileListModel.h"

#include "git/GitRepositorySnapshot.h"
#include "pane/PaneViewModel.h"
#include "platform/DetachedTask.h"

#include <QApplication>
#include <QHash>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>

namespace {

SortField fieldOf(int column)
{
    switch (column) {
    case FileListModel::dateModifiedColumn:
        return SortField::dateModified;
    case FileListModel::typeColumn:
        return SortField::kindDescription;
    case FileListModel::sizeColumn:
        return SortField::size;
    default:
        return SortField::name;
    }
}

// The locale's short date with the month abbreviated and the year in full, then its short time.
QString dateTimeFormat()
{
    const QLocale locale;
    QString date = locale.dateFormat(QLocale::ShortFormat);
    date.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MMM"));
    date.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return date + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat);
}

} // namespace

FileListModel::FileListModel(PaneViewModel &pane, QObject *parent)
    : QAbstractTableModel(parent)
    , m_pane(pane)
    , m_items(pane.items())
{
    connect(&pane, &PaneViewModel::itemsChanged, this, &FileListModel::syncFromPane);
    // Badges are drawn from the pane's snapshot. The pane announces every assignment, also "none"
    // again outside a repository; only a snapshot that was or is there repaints the rows.
    connect(&pane, &PaneViewModel::gitSnapshotChanged, this, [this] {
        const bool hasSnapshot = m_pane.gitSnapshot().has_value();
        const bool hadSnapshot = std::exchange(m_hadGitSnapshot, hasSnapshot);
        if ((hasSnapshot || hadSnapshot) && !m_items.isEmpty())
            announceRowsChanged(0, int(m_items.size()) - 1);
    });
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case nameColumn:
            return item.name;
        case dateModifiedColumn:
            return dateText(item.dateModified);
        case typeColumn:
            return item.kindDescription();
        case sizeColumn:
            return item.sizeText();
        }
        return {};
    case Qt::ForegroundRole:
        if (index.column() != nameColumn)
            return QApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case nameColumn:
        return tr("Name");
    case dateModifiedColumn:
        return tr("Date modified");
    case typeColumn:
        return tr("Type");
    case sizeColumn:
        return tr("Size");
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount_)
        return;
    m_pane.setSortOrder(SortOrder { SortKey { fieldOf(column), order == Qt::AscendingOrder } });
}

QString FileListModel::dateText(const QDateTime &date)
{
    static const QString format = dateTimeFormat();
    return QLocale().toString(date.toLocalTime(), format);
}

void FileListModel::syncFromPane()
{
    const QList<FileItem> &next = m_pane.items();
    if (next.isEmpty() && m_items.isEmpty())
        return;
    Q_EMIT updateStarted();
    if (m_items.isEmpty() || next.isEmpty()) {
        reset(next);
        Q_EMIT updateFinished();
        return;
    }
    // A re-sort says where each row was: no location needs hashing.
    if (const QList<int> &previousRows = m_pane.previousRows();
        previousRows.size() == m_items.size() && previousRows.size() == next.size()) {
        QList<int> newRows(previousRows.size());
        for (int row = 0; row < previousRows.size(); ++row)
            newRows[previousRows.at(row)] = row;
        applyReorder(next, newRows);
        Q_EMIT updateFinished();
        return;
    }
    // The rows kept in their order among many new ones (the rest of a folder shown before it was
    // read whole): inserting range by range would move every row after each range.
    if (next.size() > m_items.size()) {
        if (const std::optional<QList<int>> newRows = rowsAmongMany(next)) {
            applyReorder(next, *newRows);
            Q_EMIT updateFinished();
            return;
        }
    }
    // Keyed by the records of `next`, which outlive the hash.
    QHash<FileItem::LocationKey, int> nextRows;
    nextRows.reserve(next.size());
    for (int row = 0; row < next.size(); ++row)
        nextRows.insert(FileItem::LocationKey(next.at(row)), row);
    // Whether the entries that stay keep their order, and whether any stays at all.
    int kept = 0;
    int lastRow = -1;
    bool sameOrder = true;
    for (const FileItem &item : std::as_const(m_items)) {
        const auto found = nextRows.constFind(FileItem::LocationKey(item));
        if (found == nextRows.constEnd())
            continue;
        ++kept;
        sameOrder = sameOrder && *found > lastRow;
        lastRow = *found;
    }
    if (kept == 0)
        reset(next);
    else if (sameOrder)
        applyInPlaceChanges(next, nextRows);
    else if (kept == m_items.size() && kept == next.size())
        applyReorder(next, newRowsOf(nextRows));
    else
        reset(next);
    Q_EMIT updateFinished();
}

void FileListModel::applyInPlaceChanges(const QList<FileItem> &next, const QHash<FileItem::LocationKey, int> &nextRows)
{
    // Removals from the end, one range at a time, so earlier row numbers stay valid.
    for (int row = int(m_items.size()) - 1; row >= 0;) {
        if (nextRows.contains(FileItem::LocationKey(m_items.at(row)))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !nextRows.contains(FileItem::LocationKey(m_items.at(first - 1))))
            --first;
        beginRemoveRows({}, first, row);
        m_items.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // What is left is a subsequence of `next` in its order: insert the missing ranges front to back.
    // Rows before `row` match `next` by then, so the next entry kept is the one at `row`.
    for (int row = 0; row < next.size();) {
        const auto isKept = [&](int nextRow) {
            return row < m_items.size()
                && FileItem::LocationKey(m_items.at(row)) == FileItem::LocationKey(next.at(nextRow));
        };
        if (isKept(row)) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < next.size() && !isKept(last + 1))
            ++last;
        beginInsertRows({}, row, last);
        m_items.insert(row, last - row + 1, FileItem());
        for (int index = row; index <= last; ++index)
            m_items[index] = next.at(index);
        endInsertRows();
        row = last + 1;
    }
    // Records that changed in place (size, date, link state): share the pane's storage, then
    // announce the ranges that differ from before.
    const QList<FileItem> previous = std::exchange(m_items, next);
    for (int row = 0; row < next.size();) {
        if (previous.at(row) == next.at(row)) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < next.size() && !(previous.at(last + 1) == next.at(last + 1)))
            ++last;
        announceRowsChanged(row, last);
        row = last + 1;
    }
}

// By the records' storage, not their texts: a folder shown before it was read whole holds copies
// of the records its whole listing brings, and comparing a million names would take longer than
// laying out the rows.
std::optional<QList<int>> FileListModel::rowsAmongMany(const QList<FileItem> &next) const
{
    // Ranges inserted one by one cost little up to this many.
    constexpr int fewRanges = 8;
    QList<int> newRows;
    newRows.reserve(m_items.size());
    int ranges = 0;
    bool inRange = false;
    for (int row = 0; row < next.size(); ++row) {
        const bool kept = newRows.size() < m_items.size() && next.at(row).isCopyOf(m_items.at(newRows.size()));
        if (kept)
            newRows.append(row);
        else if (!inRange)
            ++ranges;
        inRange = !kept;
    }
    if (newRows.size() != m_items.size() || ranges <= fewRanges)
        return std::nullopt;
    return newRows;
}

QList<int> FileListModel::newRowsOf(const QHash<FileItem::LocationKey, int> &nextRows) const
{
    QList<int> newRows;
    newRows.reserve(m_items.size());
    for (const FileItem &item : std::as_const(m_items))
        newRows.append(nextRows.value(FileItem::LocationKey(item)));
    return newRows;
}

void FileListModel::applyReorder(const QList<FileItem> &next, const QList<int> &newRows)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(createIndex(newRows.at(index.row()), index.column()));
    QList<FileItem> previous = std::exchange(m_items, next);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Usually the last hold on the rows in their old order: freeing 100,000 records touches each
    // name's count, memory long out of the cache, for milliseconds the GUI thread need not wait.
    detachedWorkPool().start([rows = std::move(previous)]() mutable { rows = {}; });
}

void FileListModel::reset(const QList<FileItem> &next)
{
    beginResetModel();
    m_items = next;
    endResetModel();
}

void FileListModel::announceRowsChanged(int first, int last, const QList<int> &roles)
{
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount_ - 1), roles);
}

#include "moc_FileListModel.cpp"
