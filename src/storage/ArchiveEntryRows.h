#pragma once

#include "storage/ArchiveInspection.h"

#include <QAbstractTableModel>

// The inspector's list: one row per entry in order (symbol and name, the unsafe mark, the size);
// an entry that could write outside its folder is tinted red.
class ArchiveEntryRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, warning, size, columns };
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(QList<ArchiveEntry> entries);
    const QList<ArchiveEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ArchiveEntry> m_entries;
};
