#include "operations/ArchiveTools.h"
#include "platform/AppError.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ArchiveToolsTest, SplitLinesBreaksAtEveryLineEndAndDropsEmptyPieces)
{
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
    EXPECT_THROW(readToolOutput(QStringLiteral("/nonexistent/tool"), {}), AppError);
    EXPECT_THROW(runProcessAndWait(QStringLiteral("/nonexistent/tool"), {}, {}), AppError);
}
