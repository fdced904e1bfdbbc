/*
 * Presents a list of processes as a flat, read-only table. The list is replaced as a whole, and
 * cells are worked out on demand from the row's process, the column and the role. The column
 * enumeration ties the cells to their headers, so a new column needs a case in both switches.
 */
#include "utilities/ProcessTableModel.h"

#include "app/PlainToolTip.h"

#include <QFontDatabase>

void ProcessTableModel::setProcesses(QList<SystemProcess> processes)
{
    // The swap has to happen between these two calls: views drop their indexes and selection and
    // then read the new row count.
    beginResetModel();
    m_processes = std::move(processes);
    endResetModel();
}

int ProcessTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_processes.size());
}

int ProcessTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ProcessTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_processes.size())
        return {};
    const SystemProcess &row = m_processes.at(index.row());
    // Answered before any column check, so every cell of a row gives its command.
    if (role == commandRole)
        return row.command;
    if (role == Qt::ToolTipRole && index.column() == process)
        return plainToolTip(row.command);
    // Right-aligns PID, CPU, memory and uptime.
    if (role == Qt::TextAlignmentRole && index.column() != process && index.column() != user && index.column() != state)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole
        && (index.column() == pid || index.column() == cpu || index.column() == memory || index.column() == uptime))
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case process:
        return row.displayName();
    case pid:
        return QString::number(row.pid);
    case user:
        return row.user;
    case cpu:
        // One decimal: 12.34 reads "12.3%".
        return QString::asprintf("%.1f%%", row.cpuPercent);
    case memory:
        return QString::asprintf("%.1f%%", row.memoryPercent);
    case state:
        return row.stateDescription();
    case uptime:
        return row.elapsed;
    case columnCount_:
        break;
    }
    return {};
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (Column(section)) {
    case process:
        return tr("Process");
    case pid:
        return tr("PID");
    case user:
        return tr("User");
    case cpu:
        return tr("CPU");
    case memory:
        return tr("Memory");
    case state:
        return tr("State");
    case uptime:
        return tr("Uptime");
    case columnCount_:
        break;
    }
    return {};
}

#include "moc_ProcessTableModel.cpp"
