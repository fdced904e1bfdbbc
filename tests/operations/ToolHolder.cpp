// Plays the application for the tests of its tools' lifetime: starts bsdtar listing ARCHIVE (a
// FIFO nobody writes to, so the listing never ends) the way the application would, and waits.
//   operations_tool_holder listing|spawn ARCHIVE
// "listing" reads the listing as the archive checks do (a QProcess); "spawn" starts the tool as
// git and the thumbnailers are started (ChildProcess::spawn).
#include "operations/ArchiveTools.h"
#include "platform/ChildProcess.h"

#include <QCoreApplication>

#include <fcntl.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray mode(argv[1]);
    const QString archive = QString::fromLocal8Bit(argv[2]);
    if (mode == "listing") {
        readToolOutput(QString::fromLatin1(bsdtarToolPath), { QStringLiteral("-tf"), archive });
        return 0;
    }
    if (mode == "spawn") {
        const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const pid_t pid
            = ChildProcess::spawn({ bsdtarToolPath, "-tf", argv[2] }, nullptr, { nothing, nothing, nothing }, false);
        return pid > 0 ? ChildProcess::waitForExit(pid) : 1;
    }
    return 2;
}
