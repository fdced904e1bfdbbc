// Times the git window's reads against git alone: the history of 80 commits of a repository of
// 50,000 (made with git fast-import) against `git log --oneline -n 80`, and the git tools model's
// reload of the snapshot benchmark's work tree (20,000 tracked files, 2,000 changed) until its
// snapshot is published, against `git status --porcelain=v1 -z -uall`; the whole reload (the four
// lists as well) is reported beside it, and the machine's load at the figure's start and end.
// Usage: git_tools_bench HISTORY_FOLDER WORK_TREE_FOLDER [ROUNDS]; missing folders are made.
#include "EventLoopWait.h"
#include "GitBenchTrees.h"

#include "git/GitCommands.h"
#include "git/GitToolsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <QCoroTask>

#include <cstdio>
#include <optional>

using namespace GitBenchTrees;

namespace {

constexpr int historyCommits = 50000;

// Builds the whole import stream in memory and pipes it to one git process, which avoids a git
// start for each of the commits. Each commit replaces the same file.txt, so the history is long
// while the tree stays at one file.
void makeLongHistory(const QString &root)
{
    QDir().mkpath(root);
    QByteArray stream;
    for (int i = 1; i <= historyCommits; ++i) {
        const QByteArray message = "Commit number " + QByteArray::number(i) + " of the long history";
        const QByteArray contents = "version " + QByteArray::number(i) + '\n';
        // The data lengths are byte counts and must match what follows exactly, or git misreads
        // the rest of the stream. For i = 7 the message is 35 bytes, the contents "version 7" with
        // its newline 10, and the time 1600000007. Commits lie one second apart, so date order
        // follows commit order. No parent is named: fast-import takes the branch's previous commit
        // in the same stream.
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(i) + "\ncommitter Bench <bench@example.org> "
            + QByteArray::number(1600000000 + i) + " +0000\ndata " + QByteArray::number(message.size()) + '\n' + message
            + "\nM 644 inline file.txt\ndata " + QByteArray::number(contents.size()) + '\n' + contents + '\n';
    }
    // The branch made by init must be the one the stream writes to. fast-import stores objects and
    // moves the branch but leaves the index and work tree alone; the hard reset then checks
    // file.txt out.
    if (!runGit(root, { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") })
        || !runGit(root, quietIdentity() + QStringList { QStringLiteral("fast-import"), QStringLiteral("--quiet") },
            nullptr, stream)
        || !runGit(
            root, { QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("main") }))
        qFatal("cannot make the history");
}

// Runs `task` on the event loop to its end.
template<typename T> T finish(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The lambda captures nothing: its arguments live in the coroutine's frame, whereas captures
    // would be gone once the lambda object is destroyed.
    auto wait
        = [](QCoro::Task<T> running, std::optional<T> &value) -> QCoro::Task<> { value = co_await std::move(running); };
    // The returned task can be dropped, since a QCoro task starts at once and runs on without its
    // handle. `value` refers to the local `result`, which stays alive because this function
    // returns only once it is set; a time-out ends the program.
    wait(std::move(task), result);
    if (!spinUntil([&] { return result.has_value(); }))
        qFatal("the history did not load");
    return std::move(*result);
}

void benchHistory(const QString &root, int rounds)
{
    const auto snapshot = GitRepositorySnapshot::read(root);
    // An untimed first load warms the caches and proves that both sides read 80 commits. The
    // snapshot is read once, so its cost is not in the figures.
    if (!snapshot || finish(GitCommands::loadHistory(*snapshot, GitToolsModel::historyLimit)).size() != 80)
        qFatal("the history read failed");
    const QStringList reference
        = { QStringLiteral("log"), QStringLiteral("--oneline"), QStringLiteral("-n"), QStringLiteral("80") };
    std::vector<double> oursMs, theirsMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        runGit(root, reference);
        theirsMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        finish(GitCommands::loadHistory(*snapshot, GitToolsModel::historyLimit));
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double ours = median(oursMs);
    const double theirs = median(theirsMs);
    std::printf("git history (80 of 50,000 commits): %.1f ms; git log --oneline -n 80: %.1f ms; ratio %.2f "
                "(target <= 1.2)\n",
        ours, theirs, ours / theirs);
}

// The machine's load over the last minute, as /proc/loadavg gives it: the figure's context on a
// shared machine.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().split(' ').value(0);
}

void benchReload(const QString &root, int rounds)
{
    const QByteArray loadAtStart = loadAverage();
    GitToolsModel model(QUrl::fromLocalFile(root));
    // A count rather than a flag: each round compares it with its own starting value, so earlier
    // publications cannot end its wait.
    int published = 0;
    QObject::connect(&model, &GitToolsModel::snapshotChanged, [&] { ++published; });
    const QStringList reference
        = { QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"), QStringLiteral("-uall") };
    std::vector<double> snapshotMs, wholeMs, statusMs;
    QElapsedTimer timer;
    // One pass more than asked for: 9 rounds make 10 passes, and pass 0 is dropped below.
    for (int round = 0; round <= rounds; ++round) {
        timer.start();
        runGit(root, reference);
        const double status = timer.nsecsElapsed() / 1e6;
        // Taken before the refresh, so a snapshot published during the call itself counts too.
        const int before = published;
        timer.start();
        model.refresh();
        if (!spinUntil([&] { return published > before; }))
            qFatal("no snapshot was published");
        const double snapshot = timer.nsecsElapsed() / 1e6;
        if (!spinUntil([&] { return !model.isWorking(); }))
            qFatal("the reload did not end");
        // The timer was not restarted, so this figure includes the time to the snapshot.
        const double whole = timer.nsecsElapsed() / 1e6;
        // Checked after the clock is read: 1,000 modified plus 1,000 untracked files must give
        // 2,000 changes.
        if (!model.snapshot() || model.changes().size() != modifiedFiles + untrackedFiles)
            qFatal("the reload saw %lld changes", qlonglong(model.changes().size()));
        if (round == 0)
            continue; // warms the caches
        statusMs.push_back(status);
        snapshotMs.push_back(snapshot);
        wholeMs.push_back(whole);
    }
    const double theirs = median(statusMs);
    std::printf("git tools reload until its snapshot (20,000 tracked, 2,000 changed): %.1f ms; git status "
                "--porcelain=v1 -z -uall: %.1f ms; ratio %.2f (target <= 1.2)\n",
        median(snapshotMs), theirs, median(snapshotMs) / theirs);
    std::printf("The whole reload (snapshot, branches, history, stashes, remotes): %.1f ms; ratio to git status %.2f "
                "(information, no target)\n",
        median(wholeMs), median(wholeMs) / theirs);
    std::printf("Load average at the reload figure's start %s, at its end %s\n", loadAtStart.constData(),
        loadAverage().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HISTORY_FOLDER WORK_TREE_FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString history = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString workTree = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    // Text that is not a number reads as 0 and becomes 1 round.
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    if (!QDir(history).exists())
        makeLongHistory(history);
    if (!QDir(workTree).exists())
        makeChangedWorkTree(workTree);
    benchHistory(history, rounds);
    benchReload(workTree, rounds);
    return 0;
}
