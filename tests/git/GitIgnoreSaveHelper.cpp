// The process the .gitignore save tests watch: it reads the file at <path>, saves <text> over it
// as the git window does, and prints "finished". Built twice: with its calls recorded into <trace>
// for the call-order test (CallTrace.h, GITIGNORE_SAVE_TRACED), and with kill points for the crash
// test, which kills it at every step (KillPoints.h; it then prints the number of points passed).
//
//   gitignore_save_order_helper <trace> <path> <text>
//   gitignore_save_crash_helper <path> <text>
#include "git/GitIgnoreFile.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#ifdef GITIGNORE_SAVE_TRACED
#include "CallTrace.h"
#else
#include "KillPoints.h"
#endif

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // Made before the watching starts: only the save's own calls count.
    AppPaths::applicationFolder();
#ifdef GITIGNORE_SAVE_TRACED
    if (arguments.size() < 4)
        return 2;
    const QByteArray trace = QFile::encodeName(arguments.takeAt(1));
    CallTrace::start(trace.constData());
#else
    if (arguments.size() < 3)
        return 2;
    KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
#endif
    try {
        writeGitIgnoreFile(arguments[1], arguments[2].toUtf8(), readGitIgnoreFile(arguments[1]).version);
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 4;
    }
#ifdef GITIGNORE_SAVE_TRACED
    CallTrace::stop();
    std::printf("finished\n");
#else
    std::printf("finished %d\n", KillPoints::disarm());
#endif
    return 0;
}
