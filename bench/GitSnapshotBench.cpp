// Times the repository snapshot of a large work tree against `git status` alone on the same tree.
// Usage: git_snapshot_bench FOLDER [ROUNDS]. FOLDER is made (20,000 tracked files, 1,000 of them
// modified and 1,000 untracked) when it does not exist yet. Prints the medians and their ratio.
#include "GitBenchTrees.h"

#include "git/GitRepositorySnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace GitBenchTrees;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    if (!QDir(root).exists())
        makeChangedWorkTree(root);

    const QStringList reference
        = { QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"), QStringLiteral("-uall") };
    QByteArray status;
    if (!runGit(root, reference, &status))
        qFatal("git status failed");
    const auto warm = GitRepositorySnapshot::read(root);
    if (!warm || warm->changes().size() != modifiedFiles + untrackedFiles)
        qFatal("the snapshot saw %lld changes", warm ? qlonglong(warm->changes().size()) : -1LL);

    std::vector<double> snapshotMs, statusMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        runGit(root, reference, &status);
        statusMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const auto snapshot = GitRepositorySnapshot::read(root);
        snapshotMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!snapshot)
            qFatal("the snapshot failed");
    }
    const double ours = median(snapshotMs);
    const double theirs = median(statusMs);
    std::printf("git snapshot (20,000 tracked, 2,000 changed): %.1f ms; git status --porcelain=v1 -z -uall: %.1f ms; "
                "ratio %.2f (target <= 1.2)\n",
        ours, theirs, ours / theirs);
    return 0;
}
