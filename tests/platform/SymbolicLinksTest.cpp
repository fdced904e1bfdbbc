/*
 * Checks how symbolic links are resolved, on small trees of real folders and links. Each test
 * builds its links in a TempTree, resolves them by path and compares the result with realRoot(),
 * because resolved paths have no links left in them. The result is optional: it is empty for
 * something that is not a link, while a link whose target is missing still gives a path, with
 * `exists` false.
 */
#include "platform/SymbolicLinks.h"

#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The tree's own path with its links resolved: the temporary folder may itself lie behind one.
QString realRoot(const TempTree &tree)
{
    // canonicalPath gives an empty string for a folder that does not exist, so the tree must still
    // be there when this is called.
    return QDir(tree.path()).canonicalPath();
}

} // namespace

TEST(SymbolicLinks, ChainOfLinksLeadsToTheFinalFolder)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("data/final"));
    tree.makeLink(QStringLiteral("second"), tree.path(QStringLiteral("data/final")));
    // This link has a relative destination and the one before it an absolute one, so the chain
    // mixes both kinds.
    tree.makeLink(QStringLiteral("first"), QStringLiteral("second"));
    const auto target = SymbolicLinks::resolveLink(tree.path(QStringLiteral("first")));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->path, realRoot(tree) + QStringLiteral("/data/final"));
    EXPECT_TRUE(target->exists);
    EXPECT_TRUE(target->isDirectory);
}

TEST(SymbolicLinks, MissingTargetKeepsItsResolvedPath)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("real"));
    tree.makeLink(QStringLiteral("via"), QStringLiteral("real"));
    // The existing part of the path goes through a link; the missing tail is kept as written.
    tree.makeLink(QStringLiteral("dangling"), QStringLiteral("via/gone/./deeper/../file"));
    const auto target = SymbolicLinks::resolveLink(tree.path(QStringLiteral("dangling")));
    ASSERT_TRUE(target);
    // `via` leads to real, `.` drops out and `deeper/..` cancels itself, so
    // via/gone/./deeper/../file becomes real/gone/file.
    EXPECT_EQ(target->path, realRoot(tree) + QStringLiteral("/real/gone/file"));
    EXPECT_FALSE(target->exists);
    EXPECT_FALSE(target->isDirectory);

    // A chain ending in a missing place resolves to that place.
    tree.makeLink(QStringLiteral("toDangling"), QStringLiteral("dangling"));
    EXPECT_EQ(SymbolicLinks::resolveLink(tree.path(QStringLiteral("toDangling")))->path, target->path);
}

TEST(SymbolicLinks, RelativeDestinationIsTakenFromTheLinksFolder)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a/x"), "x");
    tree.makeLink(QStringLiteral("a/b/up"), QStringLiteral("../x"));
    const auto target = SymbolicLinks::resolveLink(tree.path(QStringLiteral("a/b/up")));
    ASSERT_TRUE(target);
    // The link lies in a/b, so ../x means a/x whatever the working folder of the process is.
    EXPECT_EQ(target->path, realRoot(tree) + QStringLiteral("/a/x"));
    EXPECT_TRUE(target->exists);
    EXPECT_FALSE(target->isDirectory);
}

TEST(SymbolicLinks, LoopsAndUnreadableLinksEndQuietly)
{
    TempTree tree;
    tree.makeLink(QStringLiteral("ping"), QStringLiteral("pong"));
    tree.makeLink(QStringLiteral("pong"), QStringLiteral("ping"));
    const auto loop = SymbolicLinks::resolveLink(tree.path(QStringLiteral("ping")));
    // A loop is still a link, so there is a result, but one that leads to nothing that exists.
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->exists);

    tree.writeFile(QStringLiteral("plain"));
    // A plain file and a missing path are no links at all and give an empty result, unlike the
    // loop above.
    EXPECT_FALSE(SymbolicLinks::resolveLink(tree.path(QStringLiteral("plain"))));
    EXPECT_FALSE(SymbolicLinks::resolveLink(tree.path(QStringLiteral("absent"))));
}

TEST(SymbolicLinks, KnownFolderGivesTheSameResultAsAFullWalk)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("real/sub"));
    tree.makeLink(QStringLiteral("alias"), QStringLiteral("real"));
    tree.makeLink(QStringLiteral("real/toSub"), QStringLiteral("sub"));
    tree.makeLink(QStringLiteral("real/outside"), QStringLiteral("../real/sub/missing"));
    // The hint pairs the folder as the links are reached, `alias`, with the place it resolves to,
    // `real`.
    const SymbolicLinks::KnownFolder folder { tree.path(QStringLiteral("alias")),
        realRoot(tree) + QStringLiteral("/real") };
    // One link stays inside the known folder; the other climbs out of it with `..` and ends at a
    // missing file. The hint must change neither answer.
    for (const char *name : { "toSub", "outside" }) {
        const QString link = tree.path(QStringLiteral("alias/")) + QLatin1String(name);
        const auto walked = SymbolicLinks::resolveLink(link);
        const auto hinted = SymbolicLinks::resolveLink(link, folder);
        ASSERT_TRUE(walked && hinted) << name;
        EXPECT_EQ(hinted->path, walked->path) << name;
        EXPECT_EQ(hinted->exists, walked->exists) << name;
    }
    EXPECT_EQ(SymbolicLinks::resolvedPath(tree.path(QStringLiteral("alias/toSub"))),
        realRoot(tree) + QStringLiteral("/real/sub"));
}
