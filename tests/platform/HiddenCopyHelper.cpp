// A save that ends without a word, as a killed one does, for the tests of what the next start
// clears. Records go to the application folder of the environment given.
//   hidden_copy_helper sidecar PATH                 records PATH, writes into it, ends
//   hidden_copy_helper rewrite FILE [BACKUP]        starts rewriting FILE in place with as many
//                                                   bytes "N" (its old bytes in BACKUP when given,
//                                                   else a private copy) and ends once the whole
//                                                   pieces of the first half are written
//   hidden_copy_helper rewrite-past-limit FILE SIZE rewrites FILE in place with twice as many bytes
//                                                   "N" while files may not grow past SIZE bytes:
//                                                   the system ends it (SIGXFSZ) within a write
//   hidden_copy_helper settle                       clears the records of earlier runs as a start
//                                                   does, and prints what the user is told, a line
//                                                   a sentence
//   hidden_copy_helper settle-past-limit SIZE       the same while files may not grow past SIZE
//                                                   bytes: a put-back or a copy made beside a file
//                                                   that reaches it ends the process within a write
#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"
#include "platform/SidecarWrite.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Gives `size` bytes "N", then ends the process when asked for more.
SidecarWrite::ContentsReader bytesThenEnd(qint64 size)
{
    return [size, given = qint64(0)](char *buffer, size_t wanted) mutable {
        if (given == size)
            ::_exit(0);
        const qint64 now = qMin(qint64(wanted), size - given);
        std::memset(buffer, 'N', size_t(now));
        given += now;
        return ssize_t(now);
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("sidecar")) {
        const HiddenCopies::Sidecar record(arguments[2], arguments[2]);
        QFile copy(arguments[2]);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) || copy.write("partial") != 7 || !copy.flush())
            return 4;
        ::_exit(0);
    }
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("rewrite")) {
        SidecarWrite::rewriteInPlace(
            arguments[2], bytesThenEnd(QFile(arguments[2]).size() / 2), std::nullopt, arguments.value(3));
        return 4;
    }
    if (arguments.size() >= 4 && arguments[1] == QLatin1String("rewrite-past-limit")) {
        const qint64 size = QFile(arguments[2]).size();
        const rlimit limit { rlim_t(arguments[3].toLongLong()), rlim_t(arguments[3].toLongLong()) };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::signal(SIGXFSZ, SIG_DFL) == SIG_ERR)
            return 3;
        SidecarWrite::rewriteInPlace(arguments[2], bytesThenEnd(2 * size), std::nullopt);
        return 4;
    }
    if (arguments.size() >= 2 && arguments[1].startsWith(QLatin1String("settle"))) {
        if (arguments[1] == QLatin1String("settle-past-limit")) {
            const rlimit limit { rlim_t(arguments.value(2).toLongLong()), rlim_t(arguments.value(2).toLongLong()) };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::signal(SIGXFSZ, SIG_DFL) == SIG_ERR)
                return 3;
        }
        for (const QString &told : HiddenCopies::removeLeftovers(AppPaths::applicationFolder()))
            std::printf("%s\n", told.toUtf8().constData());
        return 0;
    }
    return 2;
}
