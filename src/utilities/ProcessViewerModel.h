#pragma once

#include "utilities/SystemProcess.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProcessReader;

// The orders the process viewer offers.
enum class ProcessSortOption { cpu, memory, name, pid };

// The running processes for the process viewer: the last successful reading, whether a reading
// runs, when the last one succeeded and why the last one failed. Reads the proc file system off
// the GUI thread, one reading at a time: a refresh while one runs does nothing. Only reads.
class ProcessViewerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
public:
    // `procRoot` is the proc file system to read; tests give another folder.
    explicit ProcessViewerModel(QString procRoot = QStringLiteral("/proc"), QObject *parent = nullptr);
    ~ProcessViewerModel() override;

    const QList<SystemProcess> &processes() const { return m_processes; }
    bool isRefreshing() const { return m_isRefreshing; }
    const std::optional<QDateTime> &lastUpdated() const { return m_lastUpdated; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Starts a reading and returns at once; does nothing while one runs.
    void refresh();

    // What the table shows: the processes whose name, command or user contains the trimmed search
    // text (ignoring case) or whose pid contains it, all of them for a blank search, in `sort`'s
    // order; equal processes keep the reading's order.
    static QList<SystemProcess> visibleProcesses(
        const QList<SystemProcess> &processes, const QString &searchText, ProcessSortOption sort);

Q_SIGNALS:
    void processesChanged();
    void isRefreshingChanged();
    void lastUpdatedChanged();
    void errorMessageChanged();

private:
    static QCoro::Task<> readTask(QPointer<ProcessViewerModel> model, std::function<QList<SystemProcess>()> reading);
    void setRefreshing(bool refreshing);
    void setErrorMessage(const std::optional<QString> &message);

    std::shared_ptr<ProcessReader> m_reader;
    QList<SystemProcess> m_processes;
    bool m_isRefreshing = false;
    std::optional<QDateTime> m_lastUpdated;
    std::optional<QString> m_errorMessage;
};
