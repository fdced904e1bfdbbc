#pragma once

#include "storage/FolderComparison.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

class FolderCompareModel;

namespace CompareStatuses {
// The status's accent: blue, purple, orange or green.
QColor color(CompareStatus status);
} // namespace CompareStatuses

// The listed rows of a compare model: its visible items, in its order. A new result or a switch of
// "Show identical" is one reset; nothing else changes rows, so 100,000 paths cost one reset each.
class FolderCompareRows : public QAbstractListModel {
    Q_OBJECT
public:
    // The item's status as an int (CompareStatus).
    static constexpr int statusRole = Qt::UserRole + 1;

    explicit FolderCompareRows(FolderCompareModel &model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the relative path; statusRole; ToolTipRole: the path and the status's title.
    QVariant data(const QModelIndex &index, int role) const override;
    const FolderComparisonItem &item(int row) const { return m_rows.at(row); }

private:
    void refill();

    FolderCompareModel &m_model;
    QList<FolderComparisonItem> m_rows;
};

// A row: a dot in the status colour, the path in the fixed-width font cut at its end, and the
// status's title in the caption font and the status colour at the right.
class FolderCompareRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
