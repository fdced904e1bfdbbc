/*
 * Checks the rule that picks out entry names which would leave the destination, judged by their
 * text alone. The unsafe names come back unchanged, in the order given and with repeats kept.
 */
#include "core/ArchiveEntryPaths.h"

#include <gtest/gtest.h>

TEST(ArchiveEntryPaths, FindsEntriesThatLeaveTheDestinationAsGivenInOrder)
{
    const QStringList entries { QStringLiteral("ok/a.txt"), QStringLiteral("/etc/hosts"), QStringLiteral("~/x"),
        QStringLiteral("a/../b"), QStringLiteral("..\\evil"), QStringLiteral("..a"), QStringLiteral("a/./b"),
        QString() };
    EXPECT_EQ(unsafeArchiveEntryPaths(entries),
        (QStringList { QStringLiteral("/etc/hosts"), QStringLiteral("~/x"), QStringLiteral("a/../b"),
            QStringLiteral("..\\evil") }));
}

TEST(ArchiveEntryPaths, JudgesEachEntryByItsComponents)
{
    // A ".." component makes a name unsafe even where the path would end inside, as in "a/../b"
    // above. It must be a whole component between slashes or backslashes, so "a..b/..." passes,
    // and "~" matters only at the very start, so "a/~/b" passes.
    const struct {
        const char *path;
        bool unsafe;
    } cases[] = {
        { "..", true },
        { "a/..", true },
        { "a\\..\\..\\b", true },
        { "\\share\\x", true },
        { "~user/x", true },
        { "a//../b", true },
        { "a/b/", false },
        { "a//b", false },
        { "a..b/...", false },
        { "C:\\x", false },
        { "./a", false },
        { "a/~/b", false },
        { ".../a", false },
        { "a/b..", false },
    };
    for (const auto &each : cases) {
        const QString path = QString::fromUtf8(each.path);
        EXPECT_EQ(unsafeArchiveEntryPaths({ path }), each.unsafe ? QStringList { path } : QStringList {}) << each.path;
    }
    EXPECT_TRUE(unsafeArchiveEntryPaths({}).isEmpty());
    const QStringList repeated { QStringLiteral("../x"), QStringLiteral("fine"), QStringLiteral("../x") };
    EXPECT_EQ(unsafeArchiveEntryPaths(repeated), (QStringList { QStringLiteral("../x"), QStringLiteral("../x") }));
}
