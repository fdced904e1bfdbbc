// "Copy Across" in the real main window: every file of a folder selected in the left pane and
// copied by the window's command into the folder the right pane shows, from the command until the
// right pane lists them all, against `cp -a` of the same files followed by `sync -f` of the target
// (ours syncs every copy before it takes its name), both from a synced disk, rounds alternating
// which goes first so that a busy disk weighs on both alike. Prints per round " <ours>/<cp>"
// seconds. The window keeps its settings and its journal: run it in a home of its own.
//
//   copy_across_bench SOURCE_FOLDER WORK_FOLDER ROUNDS
#include "BenchMain.h"
#include "MainWindowOnFolder.h"
#include "commands/CommandActions.h"
#include "core/ProgressCenter.h"
#include "pane/ExplorerTab.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Seconds from the command until the right pane lists every file; negative on a failure.
double copyAcrossOnce(MainWindowOnFolder &window, ExplorerTab &tab, const QString &target, qsizetype count)
{
    PaneViewModel &left = *tab.leftPane();
    PaneViewModel &right = *tab.rightPane();
    const qint64 listed = right.contentsRevision();
    right.navigate(QUrl::fromLocalFile(target));
    if (!spinUntil(
            [&] { return right.currentURL() == QUrl::fromLocalFile(target) && right.contentsRevision() > listed; }))
        return -1;
    left.selectAll();
    tab.setActivePane(0);
    const qint64 revision = right.contentsRevision();
    if (!runTool(QStringLiteral("/usr/bin/sync"), {}))
        return -1;
    // The selection is painted before the command, as it is before a user can give one.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    QElapsedTimer timer;
    timer.start();
    window.window().commands()->action(CommandID::copyAcross)->trigger();
    if (!spinUntil([&] { return right.contentsRevision() > revision && right.items().size() == count; }, 600000))
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

double cpOnce(const QStringList &files, const QString &target)
{
    if (!runTool(QStringLiteral("/usr/bin/sync"), {}))
        return -1;
    QElapsedTimer timer;
    timer.start();
    if (!runTool(QStringLiteral("/bin/cp"), QStringList { QStringLiteral("-a"), QStringLiteral("-t"), target } + files)
        || !runTool(QStringLiteral("/usr/bin/sync"), { QStringLiteral("-f"), target }))
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

int measure(const QStringList &arguments)
{
    const QString source = QDir(arguments[0]).absolutePath();
    const QString work = QDir(arguments[1]).absolutePath();
    const int rounds = roundCount(arguments[2]);
    QStringList files;
    for (const QString &name : QDir(source).entryList(QDir::Files | QDir::NoDotAndDotDot))
        files << source + QLatin1Char('/') + name;

    MainWindowOnFolder window;
    ExplorerTab &tab = *TabsModel::shared().selectedTab();
    tab.setDualPane(true);
    if (!window.open(source))
        return 1;
    for (int round = 0; round < rounds; ++round) {
        const QString ours = work + QStringLiteral("/ours-%1").arg(round);
        const QString theirs = work + QStringLiteral("/cp-%1").arg(round);
        if (!QDir().mkpath(ours) || !QDir().mkpath(theirs))
            return 1;
        double oursSeconds = -1;
        double cpSeconds = -1;
        if (round % 2 == 0) {
            oursSeconds = copyAcrossOnce(window, tab, ours, files.size());
            cpSeconds = cpOnce(files, theirs);
        } else {
            cpSeconds = cpOnce(files, theirs);
            oursSeconds = copyAcrossOnce(window, tab, ours, files.size());
        }
        if (oursSeconds < 0 || cpSeconds < 0 || QDir(ours).entryList(QDir::Files).size() != files.size()
            || QDir(theirs).entryList(QDir::Files).size() != files.size()) {
            std::fprintf(stderr, "copy_across_bench: round %d failed\n", round);
            return 1;
        }
        std::printf(" %.3f/%.3f", oursSeconds, cpSeconds);
        std::fflush(stdout);
        // The right pane leaves the copy before it goes.
        tab.rightPane()->navigate(QUrl::fromLocalFile(work));
        QDir(ours).removeRecursively();
        QDir(theirs).removeRecursively();
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 3, "copy_across_bench SOURCE_FOLDER WORK_FOLDER ROUNDS", measure);
}
