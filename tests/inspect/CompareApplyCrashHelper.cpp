// The process the compare apply crash test kills: it makes one file a copy of another as file
// compare does and sends itself SIGKILL after the CORVALENT_KILL_POINT-th file-changing or syncing
// call (see KillPoints.h). An apply that ends prints "finished <number of kill points>".
//
//   compare_apply_crash_helper <source> <target>
//
// Or it clears what earlier runs left, as the next start does, with the same kill points:
//
//   compare_apply_crash_helper settle
#include "KillPoints.h"

#include "inspect/FileComparison.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 2 && arguments[1] == QLatin1String("settle")) {
        KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        std::printf("finished %d\n", KillPoints::disarm());
        return 0;
    }
    if (arguments.size() < 3)
        return 2;
    KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
    try {
        replaceFileKeepingBackup(QUrl::fromLocalFile(arguments[1]), QUrl::fromLocalFile(arguments[2]));
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 4;
    }
    std::printf("finished %d\n", KillPoints::disarm());
    return 0;
}
