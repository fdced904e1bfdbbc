// Times a move across file systems (a tree on the temporary folder's file system moved to
// /dev/shm) with the no-replace move, against `mv` followed by `sync -f` on the target, since ours
// syncs the copy before it removes the source. Prints one line per case: our time, the
// reference's time and their ratio (ours / reference; below 1 is faster).
//
//   move_bench [rounds]
#include "platform/NoReplaceMove.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Case {
    const char *name;
    int files;
    qint64 fileSize;
};

void layOut(const QString &root, const Case &shape)
{
    const QByteArray block(int(std::min<qint64>(shape.fileSize, 1 << 20)), 'x');
    for (int i = 0; i < shape.files; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i / 100);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/f%1.bin").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        for (qint64 written = 0; written < shape.fileSize; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), shape.fileSize - written));
    }
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

using Move = std::function<void(const QString &, const QString &)>;

// One run of `move` on a fresh tree, in milliseconds.
double timeOnce(const Case &shape, const Move &move)
{
    QTemporaryDir source(QDir::tempPath() + QStringLiteral("/move-bench-XXXXXX"));
    QTemporaryDir target(QStringLiteral("/dev/shm/move-bench-XXXXXX"));
    layOut(source.filePath(QStringLiteral("tree")), shape);
    runTool(QStringLiteral("/usr/bin/sync"), {});
    QElapsedTimer timer;
    timer.start();
    move(source.filePath(QStringLiteral("tree")), target.filePath(QStringLiteral("tree")));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, app.arguments().value(1, QStringLiteral("3")).toInt());
    const Case cases[] = {
        { "2000 files of 16 KiB", 2000, 16 * 1024 },
        { "1 file of 256 MiB", 1, qint64(256) << 20 },
    };
    const Move ours = [](const QString &from, const QString &to) { NoReplaceMove::move(from, to); };
    const Move reference = [](const QString &from, const QString &to) {
        if (!runTool(QStringLiteral("/usr/bin/mv"), { QStringLiteral("--no-clobber"), from, to })
            || !runTool(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), to }))
            qFatal("mv failed");
    };
    for (const Case &shape : cases) {
        // Rounds alternate between the two so that a busy disk weighs on both alike; the best
        // round of each counts.
        double bestOurs = -1;
        double bestReference = -1;
        for (int round = 0; round < rounds; ++round) {
            const double mine = timeOnce(shape, ours);
            const double theirs = timeOnce(shape, reference);
            bestOurs = bestOurs < 0 ? mine : std::min(bestOurs, mine);
            bestReference = bestReference < 0 ? theirs : std::min(bestReference, theirs);
        }
        std::printf("move across file systems, %s: %.1f ms, mv + sync -f %.1f ms, ratio %.2f\n", shape.name,
                    bestOurs, bestReference, bestOurs / bestReference);
    }
    return 0;
}
