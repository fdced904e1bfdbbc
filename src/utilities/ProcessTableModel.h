#pragma once

#include "utilities/SystemProcess.h"

#include <QAbstractTableModel>

// The process viewer's rows: one process per row, in the columns Process, PID, User, CPU, Memory,
// State and Uptime. A new list resets the rows; the view puts its selection back by pid.
class ProcessTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { process, pid, user, cpu, memory, state, uptime, columnCount_ };
    // The full command under the Process column's name.
    static constexpr int commandRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setProcesses(QList<SystemProcess> processes);
    const QList<SystemProcess> &processes() const { return m_processes; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SystemProcess> m_processes;
};
