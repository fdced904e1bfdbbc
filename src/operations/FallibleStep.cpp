/*
 * Turns work that returns one line per failed item into an undo action yielding true or false. The
 * body runs on the worker; its lines are judged and reported after the co_await.
 */
#include "operations/FallibleStep.h"

#include "core/UndoCenter.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

namespace {

// The parameters are taken by value so that the coroutine frame owns them across the suspension.
QCoro::Task<bool> runFallible(
    std::function<QStringList()> body, QString heading, std::function<void(const QString &)> report)
{
    const QStringList lines = co_await UndoCenter::onWorker(std::move(body));
    co_return succeededOrReported(lines, heading, report);
}

} // namespace

UndoAction fallibleStep(std::function<QStringList()> body, QString heading, std::function<void(const QString &)> report)
{
    return [body = std::move(body), heading = std::move(heading), report = std::move(report)] {
        // Passed as copies, not moved: a step that failed can be run again and needs its captures
        // intact.
        return runFallible(body, heading, report);
    };
}

std::function<void()> retryAction(std::function<void(const QList<QUrl> &)> retry, QList<QUrl> failed)
{
    return [retry = std::move(retry), failed = std::move(failed)] { retry(failed); };
}

bool succeededOrReported(
    const QStringList &lines, const QString &heading, const std::function<void(const QString &)> &report)
{
    if (lines.isEmpty())
        return true;
    if (report)
        report(heading + lines.join(QLatin1Char('\n')));
    return false;
}

QString failedItemLine(const QUrl &url, const QString &reason)
{
    return NativeNames::displayed(PathNames::lastComponent(url.toLocalFile())) + QStringLiteral(": ") + reason;
}
