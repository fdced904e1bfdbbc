/*
 * Runs small system tools to check how their output and exit status are collected. readToolOutput
 * and runProcessAndWait wait for the end and give the status, while ToolOutputReader hands output
 * on as it arrives and can be stopped from its callback.
 */
#include "operations/ArchiveTools.h"
#include "platform/AppError.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ArchiveToolsTest, SplitLinesBreaksAtEveryLineEndAndDropsEmptyPieces)
{
    // "\r\n" leaves an empty piece between its two characters, which is dropped like a blank line.
    // Spaces are not trimmed, so " p " keeps both of its own.
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        { QStringLiteral("a\r\nb\n\nc"), { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") } },
        { QString(), {} },
        { QStringLiteral("x") + QChar(0x2028) + QStringLiteral("y"), { QStringLiteral("x"), QStringLiteral("y") } },
        { QStringLiteral("\n\n"), {} },
        { QStringLiteral(" p \vq\fr\rs") + QChar(0x85) + QStringLiteral("t") + QChar(0x2029) + QStringLiteral("u\n"),
            { QStringLiteral(" p "), QStringLiteral("q"), QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("t"),
                QStringLiteral("u") } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text.toStdString();
}

// head cannot exit until the pipe is emptied, so a reader that waited for the exit before reading
// would never return.
TEST(ArchiveToolsTest, OutputLargerThanAPipeIsReadWhole)
{
    // 4 MiB on standard output, far more than the 64 KiB a pipe holds, before the tool exits.
    const ArchiveListing listing = readToolOutput(QStringLiteral("/usr/bin/head"),
        { QStringLiteral("-c"), QStringLiteral("4194304"), QStringLiteral("/dev/zero") });
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.text.size(), 4194304);
}

TEST(ArchiveToolsTest, FailureStatusIsGivenNotThrown)
{
    const ArchiveListing listing = readToolOutput(QStringLiteral("/bin/false"), {});
    EXPECT_EQ(listing.status, 1);
    EXPECT_TRUE(listing.text.isEmpty());
    EXPECT_EQ(runProcessAndWait(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("exit 3") }, {}), 3);
    // A tool that cannot be started has no exit status to give, so this case throws, unlike the
    // non-zero exits above.
    EXPECT_THROW(readToolOutput(QStringLiteral("/nonexistent/tool"), {}), AppError);
    EXPECT_THROW(runProcessAndWait(QStringLiteral("/nonexistent/tool"), {}, {}), AppError);
}

TEST(ArchiveToolsTest, FollowHandsOnWholeLinesWhileTheToolRuns)
{
    // Lines written over about half a second, "é" cut nowhere, the last one without a line end.
    ToolOutputReader reader(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10; do printf 'line %s é\\n' $i; sleep 0.05; done; "
                           "printf tail; echo oops >&2") },
        ToolOutputReader::Stream::both);
    QList<QByteArray> pieces;
    const std::optional<int> status
        = reader.follow([] { return true; }, [&](QByteArrayView piece) { pieces << piece.toByteArray(); });
    ASSERT_EQ(status, 0);
    ASSERT_GT(pieces.size(), 2) << "nothing was handed on before the end";
    for (qsizetype index = 0; index + 1 < pieces.size(); ++index)
        EXPECT_TRUE(pieces[index].endsWith('\n')) << pieces[index].toStdString();
    QByteArray expected;
    for (int line = 1; line <= 10; ++line)
        expected += "line " + QByteArray::number(line) + " \xc3\xa9\n";
    // "tail" leaves its line open and "oops" is written to standard error after it, so with both
    // streams read as one they form a single line.
    expected += "tailoops\n";
    EXPECT_EQ(pieces.join(), expected);
    EXPECT_EQ(reader.text(), QString::fromUtf8(expected));

    // The first callback asks to stop at once. The result is then empty rather than a status, and
    // nobody waits out the 30 seconds.
    ToolOutputReader stalled(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    EXPECT_EQ(stalled.follow([] { return false; }, [](QByteArrayView) {}), std::nullopt);
}
