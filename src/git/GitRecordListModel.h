#pragma once

#include "platform/NativeNames.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

// The rows of one of the git window's lists: records of one kind, each known by a key (a change's
// path, a branch's name, ...). The display role is the key, the accessible text the key as the
// user reads it (a path's undecodable bytes as U+FFFD), `recordRole` the record.
//
// setRecords() changes the rows in place: rows whose keys stay keep their place (a change of their
// record is one dataChanged over all rows), the others are removed and inserted as contiguous
// ranges, so the view keeps its selection and scroll. Only when the kept keys change their order
// is the model reset, and when it was empty or becomes so. Costs one pass and a hash of the keys;
// a reset costs neither, and the index of rows by key is then built by the first rowOf().
template<typename Record> class GitRecordListModel : public QAbstractListModel {
public:
    static constexpr int recordRole = Qt::UserRole + 1;
    using KeyOf = QString (*)(const Record &);

    explicit GitRecordListModel(KeyOf keyOf, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , m_keyOf(keyOf)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_records.size(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_records.size())
            return {};
        if (role == Qt::DisplayRole)
            return key(index.row());
        if (role == Qt::AccessibleTextRole)
            return NativeNames::displayed(key(index.row()));
        if (role == recordRole)
            return QVariant::fromValue(m_records.at(index.row()));
        return {};
    }

    const QList<Record> &records() const { return m_records; }
    const Record &record(int row) const { return m_records.at(row); }
    QString key(int row) const { return m_keyOf(m_records.at(row)); }
    int rowOf(const QString &key) const
    {
        if (!m_rowsKnown) {
            m_rows = rowsByKey(m_records);
            m_rowsKnown = true;
        }
        return m_rows.value(key, -1);
    }
    // True while setRecords() moves rows: a view's selection changes then are not the user's.
    bool isUpdating() const { return m_updating; }

    void setRecords(QList<Record> records)
    {
        m_updating = true;
        // An empty list is filled, and one emptied, by one reset.
        if (m_records.isEmpty() || records.isEmpty()) {
            reset(std::move(records));
            return;
        }
        QHash<QString, int> rows = rowsByKey(records);
        if (!keepsOrder(records, rows)) {
            reset(std::move(records));
            return;
        }
        removeRowsMissingFrom(rows);
        insertRowsMissingIn(records);
        m_records = std::move(records);
        m_rows = std::move(rows);
        m_rowsKnown = true;
        if (!m_records.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_records.size() - 1));
        m_updating = false;
    }

private:
    QHash<QString, int> rowsByKey(const QList<Record> &records) const
    {
        QHash<QString, int> rows;
        rows.reserve(records.size());
        for (qsizetype row = 0; row < records.size(); ++row)
            rows.insert(m_keyOf(records.at(row)), int(row));
        return rows;
    }

    void reset(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        m_rows.clear();
        m_rowsKnown = false;
        endResetModel();
        m_updating = false;
    }

    // Whether the keys both lists hold come in the same order in both.
    bool keepsOrder(const QList<Record> &records, const QHash<QString, int> &rows) const
    {
        if (records.size() != rows.size())
            return false; // a key twice: rows cannot be told apart
        int last = -1;
        for (const Record &record : m_records) {
            const int row = rows.value(m_keyOf(record), -1);
            if (row < 0)
                continue;
            if (row < last)
                return false;
            last = row;
        }
        return true;
    }

    void removeRowsMissingFrom(const QHash<QString, int> &rows)
    {
        const auto kept = [&](int row) { return rows.contains(m_keyOf(m_records.at(row))); };
        for (int end = m_records.size() - 1; end >= 0;) {
            if (kept(end)) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && !kept(first - 1))
                --first;
            beginRemoveRows({}, first, end);
            m_records.remove(first, end - first + 1);
            endRemoveRows();
            end = first - 1;
        }
    }

    // The kept rows now stand in the new order; the new ones go in between.
    void insertRowsMissingIn(const QList<Record> &records)
    {
        QSet<QString> kept;
        kept.reserve(m_records.size());
        for (const Record &record : std::as_const(m_records))
            kept.insert(m_keyOf(record));
        const auto isNew = [&](int row) { return !kept.contains(m_keyOf(records.at(row))); };
        for (int first = 0; first < records.size();) {
            if (!isNew(first)) {
                ++first;
                continue;
            }
            int last = first;
            while (last + 1 < records.size() && isNew(last + 1))
                ++last;
            beginInsertRows({}, first, last);
            for (int row = first; row <= last; ++row)
                m_records.insert(row, records.at(row));
            endInsertRows();
            first = last + 1;
        }
    }

    KeyOf m_keyOf;
    QList<Record> m_records;
    // Rows by key; built on demand after a reset.
    mutable QHash<QString, int> m_rows;
    mutable bool m_rowsKnown = false;
    bool m_updating = false;
};
