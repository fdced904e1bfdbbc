// Times the local copy, move and Trash jobs, journal, progress and undo included, against the tools
// a user would otherwise run, in the same run. Rounds alternate between ours and the reference so
// that a busy disk weighs on both alike; the best round of each counts.
//
//   transfer_bench <work folder on the home's file system> [rounds] [figure...]
//   figures: copy-file copy-tree move-tree move-files move-file copy-sparse trash-tree (default: all)
//
// The work folder holds the sources and the Trash (XDG_DATA_HOME is pointed into it, so trashing is
// a rename on one file system for us and for gio alike); moves go to /dev/shm, a second file
// system. Ours syncs every copy before it takes its name, so a copy is compared with `cp` and a
// move with `mv`, each followed by `sync -f` on the target (plain `cp` is reported too). A sparse
// disk image of 20 GiB is copied and moved as its data only: it must take under a second and no
// more room than that data.
#include "core/CoreTimeLimits.h"
#include "core/FileItem.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/LocalTransferJob.h"
#include "operations/TrashJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr qint64 gibibyte = qint64(1) << 30;
constexpr int treeFolders = 200;
constexpr int treeFiles = 10000;

void fail(const QString &what)
{
    std::fprintf(stderr, "transfer_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void writeFile(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + path);
    const QByteArray block(int(std::min<qint64>(size, 1 << 20)), fill);
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
}

// A disk image of 20 GiB holding 3 MiB of data (at its start, its middle and its end), holes
// everywhere else.
constexpr qint64 sparseImageSize = 20 * gibibyte;
constexpr qint64 sparseImageData = qint64(3) << 20;

void writeSparseImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + path);
    const QByteArray block(1 << 20, 'i');
    for (const qint64 offset : { qint64(0), sparseImageSize / 2, sparseImageSize - block.size() }) {
        if (!file.seek(offset) || file.write(block) != block.size())
            fail(QStringLiteral("cannot write ") + path);
    }
}

// The bytes the file system gave `path`, as `du` counts them.
qint64 allocatedBytes(const QString &path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        fail(QStringLiteral("cannot read ") + path);
    return qint64(info.st_blocks) * 512;
}

// 10,000 files of 100 bytes to 8 KiB in 200 folders.
void layOutTree(const QString &root)
{
    for (int i = 0; i < treeFiles; ++i) {
        const QString folder = root + QStringLiteral("/folder-%1").arg(i % treeFolders, 3, 10, QLatin1Char('0'));
        if (i < treeFolders && !QDir().mkpath(folder))
            fail(QStringLiteral("cannot make ") + folder);
        writeFile(folder + QStringLiteral("/file-%1.dat").arg(i, 5, 10, QLatin1Char('0')), 100 + (i * 817) % 8092,
            char('a' + i % 26));
    }
}

// The same 10,000 files in one folder, where a user selects them one by one.
void layOutFiles(const QString &root)
{
    if (!QDir().mkpath(root))
        fail(QStringLiteral("cannot make ") + root);
    for (int i = 0; i < treeFiles; ++i)
        writeFile(root + QStringLiteral("/file-%1.dat").arg(i, 5, 10, QLatin1Char('0')), 100 + (i * 817) % 8092,
            char('a' + i % 26));
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()));
}

// Written data goes to disk before a timed round, so that one round's write-back does not weigh
// on the next.
void settle()
{
    run(QStringLiteral("/usr/bin/sync"), {});
}

void removeTree(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The services a pane's job reports to, private to the benchmark.
struct Services {
    QTemporaryDir appFolder;
    UndoCenter undo;
    ProgressCenter progress { undo, CoreTimeLimits::completionDismissDelay };
    OperationRecovery journal { appFolder.path(), progress };
};

void transfer(const QList<QUrl> &sources, const QString &destination, bool isMove)
{
    Services services;
    const LocalTransferOutcome outcome = QCoro::waitFor(runLocalTransfer(
        LocalTransferRequest { sources, QUrl::fromLocalFile(destination), isMove, FileConflictPolicy::keepBoth },
        LocalTransferServices { services.journal, services.progress, services.undo }, LocalTransferHooks {}));
    if (!outcome.success)
        fail(QStringLiteral("the job failed: ") + outcome.errorLines.join(QStringLiteral("; ")));
}

void trash(const QStringList &paths)
{
    Services services;
    QList<FileItem> items;
    for (const QString &path : paths)
        items << FileItem::local(path);
    const TrashOutcome outcome = QCoro::waitFor(
        runTrashJob(items, false, TrashServices { services.journal, services.progress, services.undo }, TrashHooks {}));
    if (!outcome.began || !outcome.errorLines.isEmpty())
        fail(QStringLiteral("the Trash job failed: ") + outcome.errorLines.join(QStringLiteral("; ")));
}

QStringList childrenOf(const QString &folder)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

struct Timing {
    double ours = -1;
    double reference = -1;
};

// `prepare` lays out a round (not timed), `act` is timed, `tidy` clears up after it (not timed).
struct Contender {
    std::function<void()> prepare;
    std::function<void()> act;
    std::function<void()> tidy;
};

double timeOnce(const Contender &contender)
{
    if (contender.prepare)
        contender.prepare();
    settle();
    QElapsedTimer timer;
    timer.start();
    contender.act();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (contender.tidy)
        contender.tidy();
    return seconds;
}

Timing compare(int rounds, const Contender &ours, const Contender &reference)
{
    Timing best;
    const auto keep = [](double &slot, double value) { slot = slot < 0 ? value : std::min(slot, value); };
    for (int round = 0; round < rounds; ++round) {
        keep(best.ours, timeOnce(ours));
        keep(best.reference, timeOnce(reference));
    }
    return best;
}

// Ours against two references in the same rounds, so both ratios share one figure of ours.
struct TwoTimings {
    double ours = -1;
    double first = -1;
    double second = -1;
};

TwoTimings compareTwo(int rounds, const Contender &ours, const Contender &first, const Contender &second)
{
    TwoTimings best;
    const auto keep = [](double &slot, double value) { slot = slot < 0 ? value : std::min(slot, value); };
    for (int round = 0; round < rounds; ++round) {
        keep(best.ours, timeOnce(ours));
        keep(best.first, timeOnce(first));
        keep(best.second, timeOnce(second));
    }
    return best;
}

class Bench {
public:
    Bench(const QString &work, int rounds)
        : m_work(work)
        , m_rounds(rounds)
    {
    }

    // Ours syncs each copy before it takes its name, so the fair reference is `cp` followed by
    // `sync -f` of the target; plain `cp` is reported beside it.
    void copyFile()
    {
        const QString source = m_work + QStringLiteral("/1GiB.bin");
        const QString target = m_work + QStringLiteral("/copies");
        const QString copied = target + QStringLiteral("/1GiB.bin");
        writeFile(source, gibibyte, 'c');
        QDir().mkpath(target);
        const auto tidy = [copied] { removeTree(copied); };
        const auto cp = [&] { run(QStringLiteral("/usr/bin/cp"), { source, copied }); };
        const TwoTimings timing
            = compareTwo(m_rounds, { {}, [&] { transfer({ QUrl::fromLocalFile(source) }, target, false); }, tidy },
                { {},
                    [&] {
                        cp();
                        run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), copied });
                    },
                    tidy },
                { {}, cp, tidy });
        std::printf("copy of a 1 GiB file: %.3fs (%.0f MiB/s); cp + sync -f %.3fs (%.0f MiB/s); throughput ratio %.2f "
                    "(target >= 0.95)\n",
            timing.ours, 1024 / timing.ours, timing.first, 1024 / timing.first, timing.first / timing.ours);
        std::printf("copy of a 1 GiB file: %.3fs; plain cp %.3fs (nothing synced); throughput ratio %.2f\n",
            timing.ours, timing.second, timing.second / timing.ours);
        removeTree(source);
    }

    void copyTree()
    {
        const QString source = m_work + QStringLiteral("/tree");
        const QString target = m_work + QStringLiteral("/copies");
        const QString copied = target + QStringLiteral("/tree");
        layOutTree(source);
        QDir().mkpath(target);
        const auto tidy = [copied] { removeTree(copied); };
        const auto cpA = [&] { run(QStringLiteral("/usr/bin/cp"), { QStringLiteral("-a"), source, copied }); };
        const TwoTimings timing
            = compareTwo(m_rounds, { {}, [&] { transfer({ QUrl::fromLocalFile(source) }, target, false); }, tidy },
                { {},
                    [&] {
                        cpA();
                        run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), copied });
                    },
                    tidy },
                { {}, cpA, tidy });
        std::printf(
            "copy of 10,000 small files in 200 folders: %.3fs; cp -a + sync -f %.3fs; ratio %.2f (target <= 1.2)\n",
            timing.ours, timing.first, timing.ours / timing.first);
        std::printf(
            "copy of 10,000 small files in 200 folders: %.3fs; plain cp -a %.3fs (nothing synced); ratio %.2f\n",
            timing.ours, timing.second, timing.ours / timing.second);
        removeTree(source);
    }

    void moveTree() { moveAcross(QStringLiteral("10,000 small files in 200 folders"), layOutTree); }

    // The files of one folder selected and moved to /dev/shm, against `mv` of the same files.
    void moveFiles()
    {
        const QString source = m_work + QStringLiteral("/selected");
        QTemporaryDir target(QStringLiteral("/dev/shm/corvalent-bench-XXXXXX"));
        const auto tidy = [&] {
            removeTree(source);
            for (const QString &moved : childrenOf(target.path()))
                removeTree(moved);
        };
        const Timing timing = compare(m_rounds,
            { [&] { layOutFiles(source); },
                [&] {
                    QList<QUrl> sources;
                    for (const QString &path : childrenOf(source))
                        sources << QUrl::fromLocalFile(path);
                    transfer(sources, target.path(), true);
                },
                tidy },
            { [&] { layOutFiles(source); },
                [&] {
                    run(QStringLiteral("/usr/bin/mv"),
                        QStringList { QStringLiteral("--no-clobber"), QStringLiteral("-t"), target.path() }
                            + childrenOf(source));
                    run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), target.path() });
                },
                tidy });
        std::printf("move across file systems of 10,000 selected small files: %.3fs; mv + sync -f %.3fs; ratio %.2f "
                    "(target <= 1.5)\n",
            timing.ours, timing.reference, timing.ours / timing.reference);
    }

    void moveFile()
    {
        moveAcross(QStringLiteral("one file of 256 MiB"),
            [](const QString &path) { writeFile(path, qint64(256) << 20, 'm'); });
    }

    // The 200 folders of the tree selected and moved to the Trash, against `gio trash` of the same.
    void trashTree()
    {
        const QString source = m_work + QStringLiteral("/tree");
        const auto tidy = [source] {
            removeTree(source);
            removeTree(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"));
        };
        const Contender ours { [source] { layOutTree(source); }, [source] { trash(childrenOf(source)); }, tidy };
        const QString gio = QStringLiteral("/usr/bin/gio");
        if (!QFileInfo(gio).isExecutable()) {
            double best = -1;
            for (int round = 0; round < m_rounds; ++round) {
                const double seconds = timeOnce(ours);
                best = best < 0 ? seconds : std::min(best, seconds);
            }
            std::printf("Trash of 200 folders holding 10,000 files: %.3fs (gio is missing: no reference)\n", best);
            return;
        }
        const Contender reference { [source] { layOutTree(source); },
            [source, gio] { run(gio, QStringList { QStringLiteral("trash") } + childrenOf(source)); }, tidy };
        const Timing timing = compare(m_rounds, ours, reference);
        std::printf("Trash of 200 folders holding 10,000 files: %.3fs; gio trash %.3fs (one process start included); "
                    "ratio %.2f (target <= 3.0)\n",
            timing.ours, timing.reference, timing.ours / timing.reference);
    }

    // The image copied on its own file system (against `cp --sparse=auto` + `sync -f`) and moved
    // to /dev/shm (against `mv` + `sync -f`); the room ours took is reported beside the time.
    void copySparse()
    {
        const QString source = m_work + QStringLiteral("/disk.img");
        const QString target = m_work + QStringLiteral("/copies");
        const QString copied = target + QStringLiteral("/disk.img");
        QDir().mkpath(target);
        writeSparseImage(source);
        qint64 room = 0;
        const Timing copy = compare(m_rounds,
            { {}, [&] { transfer({ QUrl::fromLocalFile(source) }, target, false); },
                [&] {
                    room = std::max(room, allocatedBytes(copied));
                    removeTree(copied);
                } },
            { {},
                [&] {
                    run(QStringLiteral("/usr/bin/cp"), { QStringLiteral("--sparse=auto"), source, copied });
                    run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), copied });
                },
                [&] { removeTree(copied); } });
        std::printf("copy of a 20 GiB sparse file holding 3 MiB: %.3fs (target < 1s), %lld KiB on disk (data %lld "
                    "KiB); cp --sparse=auto + sync -f %.3fs\n",
            copy.ours, room >> 10, sparseImageData >> 10, copy.reference);
        removeTree(source);

        QTemporaryDir other(QStringLiteral("/dev/shm/corvalent-bench-XXXXXX"));
        const QString moved = m_work + QStringLiteral("/moved.img");
        const QString landed = other.filePath(QStringLiteral("moved.img"));
        room = 0;
        const auto prepare = [&] { writeSparseImage(moved); };
        const Timing move = compare(m_rounds,
            { prepare, [&] { transfer({ QUrl::fromLocalFile(moved) }, other.path(), true); },
                [&] {
                    room = std::max(room, allocatedBytes(landed));
                    removeTree(landed);
                } },
            { prepare,
                [&] {
                    run(QStringLiteral("/usr/bin/mv"), { QStringLiteral("--no-clobber"), moved, landed });
                    run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), landed });
                },
                [&] { removeTree(landed); } });
        std::printf("move of a 20 GiB sparse file holding 3 MiB to another file system: %.3fs (target < 1s), %lld KiB "
                    "on disk (data %lld KiB); mv + sync -f %.3fs\n",
            move.ours, room >> 10, sparseImageData >> 10, move.reference);
    }

private:
    void moveAcross(const QString &shape, const std::function<void(const QString &)> &layOut)
    {
        const QString source = m_work + QStringLiteral("/moved");
        QTemporaryDir target(QStringLiteral("/dev/shm/corvalent-bench-XXXXXX"));
        const QString landed = target.filePath(QStringLiteral("moved"));
        const auto prepare = [&] { layOut(source); };
        const auto tidy = [&] {
            removeTree(source);
            removeTree(landed);
        };
        const Timing timing = compare(m_rounds,
            { prepare, [&] { transfer({ QUrl::fromLocalFile(source) }, target.path(), true); }, tidy },
            { prepare,
                [&] {
                    run(QStringLiteral("/usr/bin/mv"), { QStringLiteral("--no-clobber"), source, landed });
                    run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), landed });
                },
                tidy });
        std::printf("move across file systems, %s: %.3fs; mv + sync -f %.3fs; ratio %.2f (target <= 1.2)\n",
            qPrintable(shape), timing.ours, timing.reference, timing.ours / timing.reference);
    }

    QString m_work;
    int m_rounds;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: transfer_bench <work folder> [rounds] [figure...]\n");
        return 2;
    }
    const QString work = QFile::decodeName(argv[1]);
    // The Trash of the items in `work`: on their own file system, so both contenders rename.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work + QStringLiteral("/data")));
    QDir().mkpath(work + QStringLiteral("/data"));
    QCoreApplication app(argc, argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QStringList figures;
    for (int i = 3; i < argc; ++i)
        figures << QString::fromLocal8Bit(argv[i]);
    if (figures.isEmpty())
        figures = { QStringLiteral("copy-file"), QStringLiteral("copy-tree"), QStringLiteral("move-tree"),
            QStringLiteral("move-files"), QStringLiteral("move-file"), QStringLiteral("copy-sparse"),
            QStringLiteral("trash-tree") };

    Bench bench(work, rounds);
    const QHash<QString, std::function<void()>> known {
        { QStringLiteral("copy-file"), [&] { bench.copyFile(); } },
        { QStringLiteral("copy-tree"), [&] { bench.copyTree(); } },
        { QStringLiteral("move-tree"), [&] { bench.moveTree(); } },
        { QStringLiteral("move-files"), [&] { bench.moveFiles(); } },
        { QStringLiteral("move-file"), [&] { bench.moveFile(); } },
        { QStringLiteral("copy-sparse"), [&] { bench.copySparse(); } },
        { QStringLiteral("trash-tree"), [&] { bench.trashTree(); } },
    };
    for (const QString &figure : std::as_const(figures)) {
        if (!known.contains(figure))
            fail(QStringLiteral("unknown figure ") + figure);
        known.value(figure)();
        std::fflush(stdout);
    }
    return 0;
}
