/*
 * Reads the running processes on a worker, keeps the last good list, and filters and sorts a list
 * for display. A refresh raises the busy flag, withdraws the old error and starts a task that
 * awaits the reading, then either replaces the list and its time or sets the error text. The busy
 * flag falls last, so a listener that sees it fall finds the outcome already stored.
 */
#include "utilities/ProcessViewerModel.h"

#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "utilities/ProcessReader.h"

#include <QPointer>

namespace {

// Built outside the coroutine: GCC 12 mis-copies a coroutine parameter captured by a lambda.
std::function<QList<SystemProcess>()> readingOf(std::shared_ptr<ProcessReader> reader)
{
    // The lambda holds its own share of the reader, so a reading that outlives the model still has
    // a live object to work on.
    return [reader] { return reader->read(); };
}

bool goesBeforeByName(const SystemProcess &a, const SystemProcess &b)
{
    return LocalizedOrder::compare(a.displayName(), b.displayName()) < 0;
}

} // namespace

ProcessViewerModel::ProcessViewerModel(QString procRoot, QObject *parent)
    : QObject(parent)
    , m_reader(std::make_shared<ProcessReader>(std::move(procRoot)))
{
}

ProcessViewerModel::~ProcessViewerModel() = default;

void ProcessViewerModel::refresh()
{
    if (m_isRefreshing)
        return;
    setRefreshing(true);
    // Only the error is withdrawn here; the old processes stay listed until a new reading
    // succeeds.
    setErrorMessage(std::nullopt);
    readTask(this, readingOf(m_reader));
}

// Static and handed a guarded pointer, because the model can be destroyed while the reading is
// awaited. Nobody awaits this task, so a failure is turned into text for the model instead of
// being passed on.
QCoro::Task<> ProcessViewerModel::readTask(
    QPointer<ProcessViewerModel> model, std::function<QList<SystemProcess>()> reading)
{
    std::optional<QList<SystemProcess>> result;
    QString failure;
    try {
        result = co_await awaitDetached(std::move(reading));
    } catch (const AppError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!model)
        co_return;
    // An empty list is still a result: only an exception leaves the optional unset and leads to
    // the error branch.
    if (result) {
        model->m_processes = std::move(*result);
        model->m_lastUpdated = QDateTime::currentDateTime();
        Q_EMIT model->processesChanged();
        Q_EMIT model->lastUpdatedChanged();
    } else {
        model->setErrorMessage(failure);
    }
    model->setRefreshing(false);
}

QList<SystemProcess> ProcessViewerModel::visibleProcesses(
    const QList<SystemProcess> &processes, const QString &searchText, ProcessSortOption sort)
{
    const QString query = searchText.trimmed();
    QList<SystemProcess> visible;
    if (query.isEmpty()) {
        visible = processes;
    } else {
        for (const SystemProcess &process : processes) {
            // The pid is matched as text, so "12" finds 12, 3120 and 4512.
            if (process.displayName().contains(query, Qt::CaseInsensitive)
                || process.command.contains(query, Qt::CaseInsensitive)
                || process.user.contains(query, Qt::CaseInsensitive) || QString::number(process.pid).contains(query))
                visible.append(process);
        }
    }
    switch (sort) {
    case ProcessSortOption::cpu:
        sortSystemProcesses(visible, [](const SystemProcess &a, const SystemProcess &b) {
            // The higher share comes first; processes with exactly equal shares, such as several
            // at 0, are ordered by name.
            return a.cpuPercent != b.cpuPercent ? a.cpuPercent > b.cpuPercent : goesBeforeByName(a, b);
        });
        break;
    case ProcessSortOption::memory:
        sortSystemProcesses(visible, [](const SystemProcess &a, const SystemProcess &b) {
            return a.memoryPercent != b.memoryPercent ? a.memoryPercent > b.memoryPercent : goesBeforeByName(a, b);
        });
        break;
    case ProcessSortOption::name:
        sortSystemProcesses(visible, goesBeforeByName);
        break;
    case ProcessSortOption::pid:
        sortSystemProcesses(visible, [](const SystemProcess &a, const SystemProcess &b) { return a.pid < b.pid; });
        break;
    }
    return visible;
}

void ProcessViewerModel::setRefreshing(bool refreshing)
{
    if (m_isRefreshing == refreshing)
        return;
    m_isRefreshing = refreshing;
    Q_EMIT isRefreshingChanged();
}

void ProcessViewerModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

#include "moc_ProcessViewerModel.cpp"
