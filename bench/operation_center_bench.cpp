// Times the local copy of the files of a folder, selected one by one as a user selects them, with
// the operation centre open over the progress centre the job reports to, against the same copy
// with it closed, against `cp -a` followed by `sync -f` (ours syncs every copy before it takes its
// name) and against plain `cp -a`, rounds alternating so that a busy disk weighs on all alike; the
// best round of each counts.
//
//   operation_center_bench <folder of files to copy> <work folder on the same file system> [rounds]
//
// The centre is shown on the offscreen platform and paints as it would on screen; the job reports
// progress after each selected item, so this measures what following it costs the copy.
#include "BenchMain.h"
#include "core/CoreTimeLimits.h"
#include "core/FileOperationQueue.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/LocalTransferJob.h"
#include "views/window/OperationCenterView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void fail(const QString &what)
{
    std::fprintf(stderr, "operation_center_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()));
}

// One copy by the job, journal, progress and undo included; with `open`, the centre shows it.
double copyOnce(const QList<QUrl> &files, const QString &target, bool open)
{
    QTemporaryDir appFolder;
    UndoCenter undo;
    ProgressCenter progress { undo, CoreTimeLimits::completionDismissDelay };
    OperationRecovery journal { appFolder.path(), progress };
    FileOperationQueue queue;
    std::unique_ptr<OperationCenterView> centre;
    if (open) {
        centre = std::make_unique<OperationCenterView>(progress, queue);
        centre->show();
        // Open means shown and painted before the copy starts, as the user opened it earlier.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    run(QStringLiteral("/usr/bin/sync"), {});
    QElapsedTimer timer;
    timer.start();
    const LocalTransferOutcome outcome = QCoro::waitFor(runLocalTransfer(
        LocalTransferRequest { files, QUrl::fromLocalFile(target), false, FileConflictPolicy::keepBoth },
        LocalTransferServices { journal, progress, undo }, LocalTransferHooks {}));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!outcome.success)
        fail(QStringLiteral("the job failed: ") + outcome.errorLines.join(QStringLiteral("; ")));
    if (centre && centre->rows().isEmpty())
        fail(QStringLiteral("the centre showed no row"));
    return seconds;
}

double cpOnce(const QString &folder, const QString &target, bool synced)
{
    run(QStringLiteral("/usr/bin/sync"), {});
    QElapsedTimer timer;
    timer.start();
    run(QStringLiteral("/usr/bin/cp"),
        { QStringLiteral("-a"), folder + QStringLiteral("/."), target + QStringLiteral("/") });
    if (synced)
        run(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), target });
    return double(timer.nsecsElapsed()) / 1e9;
}

int measure(const QStringList &arguments)
{
    const QString &folder = arguments[0];
    const QString &work = arguments[1];
    QList<QUrl> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files << QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
    const int rounds = arguments.size() > 2 ? roundCount(arguments[2]) : 3;
    const QString target = work + QStringLiteral("/copies");

    double open = -1;
    double closed = -1;
    double cp = -1;
    double cpSynced = -1;
    const auto keep = [](double &slot, double value) { slot = slot < 0 ? value : std::min(slot, value); };
    const auto fresh = [&] {
        QDir(target).removeRecursively();
        if (!QDir().mkpath(target))
            fail(QStringLiteral("cannot make ") + target);
    };
    for (int round = 0; round < rounds; ++round) {
        // The copy that follows the removal of the previous round's copies pays for that removal's
        // disk work: the two take that place in turn.
        for (const bool centreOpen : { round % 2 == 1, round % 2 == 0 }) {
            fresh();
            keep(centreOpen ? open : closed, copyOnce(files, target, centreOpen));
        }
        fresh();
        keep(cpSynced, cpOnce(folder, target, true));
        fresh();
        keep(cp, cpOnce(folder, target, false));
    }
    QDir(target).removeRecursively();
    std::printf("copy of %lld selected small files with the operation centre open: %.3fs; closed %.3fs; ratio %.3f "
                "(target <= 1.05)\n",
        static_cast<long long>(files.size()), open, closed, open / closed);
    std::printf("copy of %lld selected small files, centre closed: %.3fs; cp -a + sync -f %.3fs; ratio %.2f (target "
                "<= 1.5); plain cp -a %.3fs (nothing synced), ratio %.2f\n",
        static_cast<long long>(files.size()), closed, cpSynced, closed / cpSynced, cp, closed / cp);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "operation_center_bench <folder> <work folder> [rounds]", measure);
}
