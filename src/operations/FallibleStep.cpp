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
