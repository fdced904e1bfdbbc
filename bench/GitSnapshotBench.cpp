// Times the repository snapshot of a large work tree against `git status` alone on the same tree.
// Usage: git_snapshot_bench FOLDER [ROUNDS]. FOLDER is made (20,000 tracked files, 1,000 of them
// modified and 1,000 untracked) when it does not exist yet. Prints the medians and their ratio.
#include "git/GitRepositorySnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int trackedFiles = 20000;
constexpr int filesPerFolder = 100;
constexpr int modifiedFiles = 1000;
constexpr int untrackedFiles = 1000;

bool runGit(const QString &folder, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.setStandardInputFile(QProcess::nullDevice());
    git.start(QStringLiteral("/usr/bin/git"), arguments);
    if (!git.waitForStarted(-1))
        return false;
    QByteArray bytes;
    while (git.waitForReadyRead(-1))
        bytes += git.readAllStandardOutput();
    git.waitForFinished(-1);
    bytes += git.readAllStandardOutput();
    if (output)
        *output = std::move(bytes);
    return git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString fileName(const QString &root, int index, const char *prefix)
{
    return QStringLiteral("%1/dir%2/%3%4.txt")
        .arg(root)
        .arg(index / filesPerFolder)
        .arg(QLatin1String(prefix))
        .arg(index);
}

void makeWorkTree(const QString &root)
{
    QDir().mkpath(root);
    for (int folder = 0; folder < trackedFiles / filesPerFolder; ++folder)
        QDir().mkpath(QStringLiteral("%1/dir%2").arg(root).arg(folder));
    for (int i = 0; i < trackedFiles; ++i)
        writeFile(fileName(root, i, "file"), QByteArray("line ") + QByteArray::number(i) + '\n');
    // No automatic gc: it would go on in the background and load the machine while we measure.
    const QStringList identity = { QStringLiteral("-c"), QStringLiteral("gc.auto=0"), QStringLiteral("-c"),
        QStringLiteral("user.name=Bench"), QStringLiteral("-c"), QStringLiteral("user.email=bench@example.org") };
    if (!runGit(root, { QStringLiteral("init"), QStringLiteral("-q") })
        || !runGit(root, { QStringLiteral("add"), QStringLiteral("-A") })
        || !runGit(root,
            identity
                + QStringList {
                    QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("tree") }))
        qFatal("cannot make the work tree");
    // Spread the changes over the whole tree.
    for (int i = 0; i < modifiedFiles; ++i)
        writeFile(fileName(root, i * (trackedFiles / modifiedFiles), "file"), "changed contents\n");
    for (int i = 0; i < untrackedFiles; ++i)
        writeFile(fileName(root, i * (trackedFiles / untrackedFiles), "new"), "untracked\n");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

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
        makeWorkTree(root);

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
