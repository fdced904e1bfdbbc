#pragma once

// The git work trees the git benchmarks measure on, made with /usr/bin/git.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace GitBenchTrees {

inline constexpr int trackedFiles = 20000;
inline constexpr int filesPerFolder = 100;
inline constexpr int modifiedFiles = 1000;
inline constexpr int untrackedFiles = 1000;

// Runs git in `folder` with `input` on its standard input; its standard output into `output`.
inline bool runGit(
    const QString &folder, const QStringList &arguments, QByteArray *output = nullptr, const QByteArray &input = {})
{
    QProcess git;
    git.setWorkingDirectory(folder);
    if (input.isEmpty())
        git.setStandardInputFile(QProcess::nullDevice());
    git.start(QStringLiteral("/usr/bin/git"), arguments);
    if (!git.waitForStarted(-1))
        return false;
    if (!input.isEmpty()) {
        git.write(input);
        git.closeWriteChannel();
    }
    QByteArray bytes;
    while (git.waitForReadyRead(-1))
        bytes += git.readAllStandardOutput();
    git.waitForFinished(-1);
    bytes += git.readAllStandardOutput();
    if (output)
        *output = std::move(bytes);
    return git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

inline void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QString fileName(const QString &root, int index, const char *prefix)
{
    return QStringLiteral("%1/dir%2/%3%4.txt")
        .arg(root)
        .arg(index / filesPerFolder)
        .arg(QLatin1String(prefix))
        .arg(index);
}

// No automatic gc: it would go on in the background and load the machine while we measure.
inline QStringList quietIdentity()
{
    return { QStringLiteral("-c"), QStringLiteral("gc.auto=0"), QStringLiteral("-c"), QStringLiteral("user.name=Bench"),
        QStringLiteral("-c"), QStringLiteral("user.email=bench@example.org") };
}

// 20,000 tracked files in 200 folders, 1,000 of them modified and 1,000 untracked files beside
// them, spread over the whole tree.
inline void makeChangedWorkTree(const QString &root)
{
    QDir().mkpath(root);
    for (int folder = 0; folder < trackedFiles / filesPerFolder; ++folder)
        QDir().mkpath(QStringLiteral("%1/dir%2").arg(root).arg(folder));
    for (int i = 0; i < trackedFiles; ++i)
        writeFile(fileName(root, i, "file"), QByteArray("line ") + QByteArray::number(i) + '\n');
    if (!runGit(root, { QStringLiteral("init"), QStringLiteral("-q") })
        || !runGit(root, { QStringLiteral("add"), QStringLiteral("-A") })
        || !runGit(root,
            quietIdentity()
                + QStringList {
                    QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("tree") }))
        qFatal("cannot make the work tree");
    for (int i = 0; i < modifiedFiles; ++i)
        writeFile(fileName(root, i * (trackedFiles / modifiedFiles), "file"), "changed contents\n");
    for (int i = 0; i < untrackedFiles; ++i)
        writeFile(fileName(root, i * (trackedFiles / untrackedFiles), "new"), "untracked\n");
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace GitBenchTrees
