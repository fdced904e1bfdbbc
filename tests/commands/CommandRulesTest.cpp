#include "commands/CommandRules.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/TabsModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Real tabs over folders of the test's own: the left pane lists "work", the right one "other".
struct CommandRulesTest : ::testing::Test {
    TempTree tree;
    RecoveryManager recovery { tree.makeFolder(QStringLiteral("app")) };
    RecentLocationsStore recents;
    UndoCenter undo;
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };
    ExplorerTab &tab = *tabs.selectedTab();
    PaneViewModel &left = *tab.leftPane();
    PaneViewModel &right = *tab.rightPane();

    void SetUp() override
    {
        tree.writeFile(QStringLiteral("work/a.txt"), "a");
        tree.writeFile(QStringLiteral("work/b.txt"), "b");
        tree.writeFile(QStringLiteral("work/Folder/inner"));
        tree.makeLink(QStringLiteral("work/toFolder"), QStringLiteral("Folder"));
        tree.makeLink(QStringLiteral("work/toA"), QStringLiteral("a.txt"));
        tree.writeFile(QStringLiteral("work/tool.AppImage"));
        tree.writeFile(QStringLiteral("work/Other.appimage"));
        tree.writeFile(QStringLiteral("other/other.txt"), "o");
        tree.writeFile(QStringLiteral("other/more.txt"), "m");
        tree.writeFile(QStringLiteral("other/Sub/inner"));
        show(left, QStringLiteral("work"), 7);
        show(right, QStringLiteral("other"), 3);
    }
    void show(PaneViewModel &pane, const QString &folder, qsizetype count)
    {
        pane.navigate(QUrl::fromLocalFile(tree.path(folder)));
        ASSERT_TRUE(waitUntil([&] { return pane.items().size() == count; }));
    }
    QUrl work(const char *name) const { return QUrl::fromLocalFile(tree.path(QStringLiteral("work/") + name)); }
    QUrl other(const char *name) const { return QUrl::fromLocalFile(tree.path(QStringLiteral("other/") + name)); }
    // The context of a menu opened on `targets` in `pane`.
    CommandContext on(PaneViewModel &pane, const QSet<QUrl> &targets) { return { tabs, &pane, nullptr, targets }; }
};

QStringList names(const QList<FileItem> &items)
{
    return itemNames(items);
}

} // namespace

// The items a menu was opened on are those the commands act on, as listed and in listing order;
// without them, the selection.
TEST_F(CommandRulesTest, TargetsAreTheMenusItemsElseTheSelection)
{
    const QUrl unlisted = QUrl::fromLocalFile(tree.path(QStringLiteral("elsewhere")));
    const CommandContext menu = on(left, { work("b.txt"), work("a.txt"), unlisted });
    EXPECT_EQ(menu.targetCount(), 3);
    EXPECT_EQ(names(menu.targetItems()), (QStringList { "a.txt", "b.txt" }));

    left.setSelection({ work("toA") });
    const CommandContext bare { tabs };
    EXPECT_EQ(bare.targetPane(), &left);
    EXPECT_EQ(bare.targetCount(), 1);
    EXPECT_EQ(names(bare.targetItems()), QStringList { "toA" });
    menu.selectTargets();
    EXPECT_EQ(left.selection(), (QSet<QUrl> { work("b.txt"), work("a.txt"), unlisted }));
}

// Checksums take the local regular files among the targets; the hex editor one target that is one.
TEST_F(CommandRulesTest, FileToolsTakeOnlyRegularFiles)
{
    const struct {
        QSet<QUrl> targets;
        QStringList files;
        bool single;
    } cases[] = {
        { { work("toA"), work("b.txt"), work("Folder"), work("a.txt") }, { "a.txt", "b.txt" }, false },
        { { work("a.txt") }, { "a.txt" }, true },
        { { work("toA") }, {}, false },
        { { work("Folder") }, {}, false },
        { { work("toFolder") }, {}, false },
        { { work("a.txt"), work("Folder") }, { "a.txt" }, false },
        { {}, {}, false },
    };
    for (const auto &c : cases) {
        const CommandContext context = on(left, c.targets);
        SCOPED_TRACE(c.files.join(u',').toStdString() + " of " + std::to_string(c.targets.size()));
        EXPECT_EQ(names(CommandRules::localRegularFileTargets(context)), c.files);
        EXPECT_EQ(CommandRules::hasLocalRegularFile(context), !c.files.isEmpty());
        const std::optional<FileItem> single = CommandRules::singleLocalRegularFileTarget(context);
        ASSERT_EQ(single.has_value(), c.single);
        if (single) {
            EXPECT_EQ(single->name, c.files.first());
        }
    }
}

// File compare pairs one target with the one item selected in the other pane, the left pane's
// first from either side; a folder, a link or more than one item on either side gives no pair.
TEST_F(CommandRulesTest, ComparisonPairsOneFileOfEachPaneLeftFirst)
{
    right.setSelection({ other("other.txt") });
    const auto pair = CommandRules::comparisonPair(on(left, { work("a.txt") }));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->first.name, QStringLiteral("a.txt"));
    EXPECT_EQ(pair->second.name, QStringLiteral("other.txt"));

    left.setSelection({ work("b.txt") });
    const auto fromRight = CommandRules::comparisonPair(on(right, { other("more.txt") }));
    ASSERT_TRUE(fromRight.has_value());
    EXPECT_EQ(fromRight->first.name, QStringLiteral("b.txt"));
    EXPECT_EQ(fromRight->second.name, QStringLiteral("more.txt"));

    const struct {
        QSet<QUrl> mine;
        QSet<QUrl> theirs;
    } refused[] = {
        { { work("a.txt"), work("b.txt") }, { other("other.txt") } },
        { { work("a.txt") }, { other("other.txt"), other("more.txt") } },
        { { work("Folder") }, { other("other.txt") } },
        { { work("toA") }, { other("other.txt") } },
        { { work("a.txt") }, { other("Sub") } },
        { { work("a.txt") }, {} },
    };
    for (const auto &c : refused) {
        right.setSelection(c.theirs);
        EXPECT_FALSE(CommandRules::hasComparisonPair(on(left, c.mine))) << c.mine.size() << " " << c.theirs.size();
    }
    right.setSelection({ other("other.txt") });
    tab.setDualPane(false);
    EXPECT_FALSE(CommandRules::hasComparisonPair(on(left, { work("a.txt") }))) << "one pane shown";
}

// Favourites take one local folder, a link to one too; the uninstall command, targets that are
// all applications (".AppImage" in any case) and all listed.
TEST_F(CommandRulesTest, FavouritesTakeOneFolderAndUninstallOnlyApplications)
{
    EXPECT_EQ(CommandRules::favoriteFolderTarget(on(left, { work("Folder") })), work("Folder"));
    EXPECT_EQ(CommandRules::favoriteFolderTarget(on(left, { work("toFolder") })), work("toFolder"));
    EXPECT_FALSE(CommandRules::favoriteFolderTarget(on(left, { work("a.txt") })));
    EXPECT_FALSE(CommandRules::favoriteFolderTarget(on(left, { work("Folder"), work("toFolder") })));

    const struct {
        QSet<QUrl> targets;
        bool applications;
    } cases[] = {
        { { work("tool.AppImage") }, true },
        { { work("tool.AppImage"), work("Other.appimage") }, true },
        { { work("tool.AppImage"), work("a.txt") }, false },
        { { work("tool.AppImage"), QUrl::fromLocalFile(tree.path(QStringLiteral("gone.AppImage"))) }, false },
        { {}, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommandRules::targetsAreAllApplications(on(left, c.targets)), c.applications) << c.targets.size();
}
