// File compare: a comparison from compare() to the published result, the full line diff of its
// largest table, and the apply that makes one file a copy of another behind a backup. Prints the
// fastest round's seconds last on its line; bench/run compares them with diff, and with cp, cp,
// sync -f and mv.
//
//   file_compare_bench compare LEFT RIGHT ROUNDS   "<changed rows> <seconds>": the model's run
//   file_compare_bench diff LINES ROUNDS           diffLines of two texts of LINES lines each
//   file_compare_bench apply SOURCE TARGET ROUNDS  replaceFileKeepingBackup; each backup is
//                                                  removed after its round, outside the time
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "core/FileItem.h"
#include "inspect/FileComparison.h"
#include "inspect/FileComparisonModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

int compareRounds(const QString &left, const QString &right, int rounds)
{
    qint64 best = -1;
    qsizetype changed = -1;
    for (int round = 0; round < rounds; ++round) {
        FileComparisonModel model(
            FileItem::local(QFileInfo(left).absoluteFilePath()), FileItem::local(QFileInfo(right).absoluteFilePath()));
        QElapsedTimer timer;
        timer.start();
        model.compare();
        if (!spinUntil([&] { return !model.isComparing(); }) || !model.result()) {
            std::fprintf(stderr, "the comparison failed: %s\n", qPrintable(model.errorMessageText()));
            return 1;
        }
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
        changed = model.result()->changedRowCount();
    }
    std::printf("%lld %.3f\n", qlonglong(changed), double(best) / 1e9);
    return 0;
}

// Two texts of `lines` lines that differ in every tenth line, so the table is filled throughout.
int diffRounds(int lines, int rounds)
{
    // No break after the last line, which would add an empty one.
    QStringList left;
    QStringList right;
    for (int line = 0; line < lines; ++line) {
        left.append(QStringLiteral("line %1").arg(line));
        right.append(line % 10 == 0 ? QStringLiteral("other %1").arg(line) : QStringLiteral("line %1").arg(line));
    }
    const QString leftText = left.join(QLatin1Char('\n'));
    const QString rightText = right.join(QLatin1Char('\n'));
    qint64 best = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const FileLineDiff diff = diffLines(leftText, rightText);
        const qint64 elapsed = timer.nsecsElapsed();
        if (diff.usedSimplifiedAlignment) {
            std::fprintf(stderr, "%d lines took the positional pairing\n", lines);
            return 1;
        }
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    std::printf("%.3f\n", double(best) / 1e9);
    return 0;
}

int applyRounds(const QString &source, const QString &target, int rounds)
{
    qint64 best = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QUrl backup = replaceFileKeepingBackup(QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()),
            QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
        QFile::remove(backup.toLocalFile());
    }
    std::printf("%.3f\n", double(best) / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QCoreApplication>(argc, argv, 3,
        "file_compare_bench compare LEFT RIGHT ROUNDS | diff LINES ROUNDS | apply SOURCE TARGET ROUNDS",
        [](const QStringList &arguments) {
            const QString &mode = arguments.at(0);
            try {
                if (mode == QLatin1String("compare") && arguments.size() == 4)
                    return compareRounds(arguments.at(1), arguments.at(2), roundCount(arguments.at(3)));
                if (mode == QLatin1String("diff"))
                    return diffRounds(arguments.at(1).toInt(), roundCount(arguments.at(2)));
                if (mode == QLatin1String("apply") && arguments.size() == 4)
                    return applyRounds(arguments.at(1), arguments.at(2), roundCount(arguments.at(3)));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                return 1;
            }
            std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
            return 2;
        });
}
