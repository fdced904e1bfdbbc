#include "operations/FallibleStep.h"

std::function<bool()> fallibleStep(
    std::function<QStringList()> body, QString heading, std::function<void(const QString &)> report)
{
    return [body = std::move(body), heading = std::move(heading), report = std::move(report)] {
        const QStringList lines = body();
        if (lines.isEmpty())
            return true;
        if (report)
            report(heading + lines.join(QLatin1Char('\n')));
        return false;
    };
}

std::function<void()> retryAction(std::function<void(const QList<QUrl> &)> retry, QList<QUrl> failed)
{
    return [retry = std::move(retry), failed = std::move(failed)] { retry(failed); };
}
