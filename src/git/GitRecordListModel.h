#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// The rows of one of the git window's lists: records of one kind, each known by a key (a change's
// path, a branch's name, ...). The display role is the key, `recordRole` the record.
//
// setRecords() changes the rows in place: rows whose keys stay keep their place (a change of their
// record is one dataChanged over all rows), the others are removed and inserted as contiguous
// ranges, so the view keeps its selection and scroll. Only when the kept keys change their order
// is the model reset, and when it was empty or becomes so. Costs one pass and a hash of the keys.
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
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_keys.at(index.row());
        if (role == recordRole)
            return QVariant::fromValue(m_records.at(index.row()));
        return {};
    }

    const QList<Record> &records() const { return m_records; }
    const Record &record(int row) const { return m_records.at(row); }
    const QString &key(int row) const { return m_keys.at(row); }
    int rowOf(const QString &key) const { return m_rows.value(key, -1); }
    // True while setRecords() moves rows: a view's selection changes then are not the user's.
    bool isUpdating() const { return m_updating; }

    void setRecords(QList<Record> records)
    {
        QList<QString> keys;
        keys.reserve(records.size());
        QHash<QString, int> rows;
        rows.reserve(records.size());
        for (const Record &record : records) {
            rows.insert(m_keyOf(record), keys.size());
            keys.append(m_keyOf(record));
        }
        m_updating = true;
        // An empty list is filled, and one emptied, by one reset.
        if (m_keys.isEmpty() || keys.isEmpty() || !keepsOrder(keys, rows)) {
            beginResetModel();
            m_records = std::move(records);
            m_keys = std::move(keys);
            m_rows = std::move(rows);
            endResetModel();
            m_updating = false;
            return;
        }
        removeRowsMissingFrom(rows);
        insertRowsMissingIn(records, keys);
        m_records = std::move(records);
        m_keys = std::move(keys);
        m_rows = std::move(rows);
        if (!m_records.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_records.size() - 1));
        m_updating = false;
    }

private:
    // Whether the keys both lists hold come in the same order in both.
    bool keepsOrder(const QList<QString> &keys, const QHash<QString, int> &rows) const
    {
        if (keys.size() != rows.size())
            return false; // a key twice: rows cannot be told apart
        int last = -1;
        for (const QString &key : m_keys) {
            const int row = rows.value(key, -1);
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
        for (int end = m_keys.size() - 1; end >= 0;) {
            if (rows.contains(m_keys.at(end))) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && !rows.contains(m_keys.at(first - 1)))
                --first;
            beginRemoveRows({}, first, end);
            m_keys.remove(first, end - first + 1);
            m_records.remove(first, end - first + 1);
            endRemoveRows();
            end = first - 1;
        }
    }

    // The kept rows now stand in the new order; the new ones go in between.
    void insertRowsMissingIn(const QList<Record> &records, const QList<QString> &keys)
    {
        QHash<QString, int> kept;
        for (const QString &key : std::as_const(m_keys))
            kept.insert(key, 0);
        for (int first = 0; first < keys.size();) {
            if (kept.contains(keys.at(first))) {
                ++first;
                continue;
            }
            int last = first;
            while (last + 1 < keys.size() && !kept.contains(keys.at(last + 1)))
                ++last;
            beginInsertRows({}, first, last);
            for (int row = first; row <= last; ++row) {
                m_keys.insert(row, keys.at(row));
                m_records.insert(row, records.at(row));
            }
            endInsertRows();
            first = last + 1;
        }
    }

    KeyOf m_keyOf;
    QList<Record> m_records;
    QList<QString> m_keys;
    QHash<QString, int> m_rows;
    bool m_updating = false;
};
