// Times the git window on 20,000 changed files (untracked, in 200 folders) against git alone:
// showing the window until its changes list paints its first rows, against
// `git status --porcelain=v1 -z -uall`; selecting all and pressing "Stage" until the reload after
// it ended, against `git add --pathspec-from-file=- --pathspec-file-nul` with those paths (and
// `git add -A`, for information). The index is reset between rounds.
// Usage: git_window_bench WORK_TREE_FOLDER [ROUNDS]; a missing folder is made. The showing is timed
// in three times as many rounds, at least 15.
#include "EventLoopWait.h"
#include "GitBenchTrees.h"
#include "PaintCounter.h"

#include "git/GitChangesTab.h"
#include "git/GitToolsModel.h"
#include "git/GitToolsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>

#include <cstdio>

using namespace GitBenchTrees;

namespace {

constexpr int windowChangedFiles = 20000;

void makeTwentyThousandChanges(const QString &root)
{
    QDir().mkpath(root);
    writeFile(root + QStringLiteral("/README"), "bench\n");
    if (!runGit(root, { QStringLiteral("init"), QStringLiteral("-q") })
        || !runGit(root, { QStringLiteral("add"), QStringLiteral("README") })
        || !runGit(root,
            quietIdentity()
                + QStringList {
                    QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("start") }))
        qFatal("cannot make the work tree");
    for (int folder = 0; folder < windowChangedFiles / filesPerFolder; ++folder)
        QDir().mkpath(QStringLiteral("%1/dir%2").arg(root).arg(folder));
    for (int i = 0; i < windowChangedFiles; ++i)
        writeFile(fileName(root, i, "new"), "untracked\n");
}

void unstageAll(const QString &root)
{
    if (!runGit(root, { QStringLiteral("reset"), QStringLiteral("-q") }))
        qFatal("cannot reset the index");
}

void benchShow(const QString &root, int rounds)
{
    const QStringList reference
        = { QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"), QStringLiteral("-uall") };
    std::vector<double> oursMs, theirsMs;
    QElapsedTimer timer;
    for (int round = 0; round <= rounds; ++round) {
        timer.start();
        runGit(root, reference);
        const double theirs = timer.nsecsElapsed() / 1e6;
        timer.start();
        GitToolsView window(QUrl::fromLocalFile(root), {});
        window.resize(1040, 700);
        FirstRowsPaint firstRows(*window.changesTab()->list());
        window.show();
        if (!spinUntil([&] { return firstRows.painted; }))
            qFatal("the changes list never painted rows");
        const double ours = timer.nsecsElapsed() / 1e6;
        if (window.changesTab()->list()->model()->rowCount() != windowChangedFiles)
            qFatal("the list shows %d rows", window.changesTab()->list()->model()->rowCount());
        spinUntil([&] { return !window.model().isWorking(); });
        if (round == 0)
            continue; // warms the caches
        oursMs.push_back(ours);
        theirsMs.push_back(theirs);
    }
    std::fflush(stdout);
    std::printf("git window shown until its changes list paints (20,000 changed files): %.1f ms; git status "
                "--porcelain=v1 -z -uall: %.1f ms; ratio %.2f (target <= 1.5)\n",
        median(oursMs), median(theirsMs), median(oursMs) / median(theirsMs));
}

void benchStage(const QString &root, int rounds)
{
    QByteArray paths;
    for (int i = 0; i < windowChangedFiles; ++i)
        paths += QStringView(fileName(root, i, "new")).mid(root.size() + 1).toUtf8() + '\0';
    const QStringList pathspecAdd
        = { QStringLiteral("add"), QStringLiteral("--pathspec-from-file=-"), QStringLiteral("--pathspec-file-nul") };
    std::vector<double> oursMs, theirsMs, allMs;
    QElapsedTimer timer;
    GitToolsView window(QUrl::fromLocalFile(root), {});
    window.resize(1040, 700);
    window.show();
    // Reloads are not serialized: one still running would end the working state of the next early.
    if (!spinUntil([&] { return !window.model().isWorking(); }))
        qFatal("the window did not load");
    for (int round = 0; round <= rounds; ++round) {
        unstageAll(root);
        timer.start();
        if (!runGit(root, pathspecAdd, nullptr, paths))
            qFatal("git add failed");
        const double theirs = timer.nsecsElapsed() / 1e6;
        unstageAll(root);
        timer.start();
        runGit(root, { QStringLiteral("add"), QStringLiteral("-A") });
        const double all = timer.nsecsElapsed() / 1e6;
        unstageAll(root);

        window.model().refresh();
        if (!spinUntil(
                [&] { return !window.model().isWorking() && window.model().changes().size() == windowChangedFiles; }))
            qFatal("the reload did not end");
        window.changesTab()->list()->selectAll();
        if (!window.changesTab()->stageButton()->isEnabled())
            qFatal("Stage is disabled with %lld selected", qlonglong(window.model().selection().size()));
        timer.start();
        window.changesTab()->stageButton()->click();
        if (!spinUntil([&] { return !window.model().isWorking(); }))
            qFatal("the stage did not end");
        const double ours = timer.nsecsElapsed() / 1e6;
        if (window.model().errorMessage())
            qFatal("the stage failed: %s", qPrintable(*window.model().errorMessage()));
        if (!window.model().canUnstageSelection())
            qFatal("the stage left %lld selected, none staged", qlonglong(window.model().selection().size()));
        if (round == 0)
            continue;
        oursMs.push_back(ours);
        theirsMs.push_back(theirs);
        allMs.push_back(all);
    }
    std::printf("select all and Stage until the reload ended (20,000 files): %.1f ms; git add --pathspec-from-file=- "
                "--pathspec-file-nul: %.1f ms; ratio %.2f (target <= 1.3); git add -A: %.1f ms (information)\n",
        median(oursMs), median(theirsMs), median(oursMs) / median(theirsMs), median(allMs));
    unstageAll(root);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_TREE_FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!QDir(root).exists())
        makeTwentyThousandChanges(root);
    // A showing costs a twentieth of a second and varies by a fifth between rounds: more rounds make
    // its median steady.
    benchShow(root, std::max(rounds * 3, 15));
    benchStage(root, rounds);
    return 0;
}
