/*
 * Shows real git work trees in a pane and checks which listed items carry a change and when the
 * snapshot behind them is there. Navigating or reloading first brings in a listing, and a delayed
 * git refresh then publishes the snapshot that gitChange draws on. The tests therefore wait for
 * both parts before they look at badges, but check without a wait that old badges have gone.
 */
#include "git/GitRepositoryFixture.h"

#include "git/GitRepositorySnapshot.h"
#include "git/PaneGitStatus.h"
#include "pane/PaneViewModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Gives null while the item is not listed, so it also serves as a condition to wait on.
const FileItem *itemNamed(const PaneViewModel &pane, const QString &name)
{
    for (const FileItem &item : pane.items()) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// Waits until the listing of the pane's folder is applied and its git refresh has published.
bool settled(PaneViewModel &pane, qint64 revision)
{
    // An idle refresh alone is not enough, as it may simply not have begun yet. After a reload
    // callers pass the old revision plus one, so the earlier listing cannot satisfy the wait.
    return waitUntil([&] { return pane.contentsRevision() >= revision && !pane.gitStatus().hasRefreshInFlight(); });
}

} // namespace

TEST(PaneGitBadges, ListedItemsOfAWorkTreeCarryTheirChanges)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("tracked.txt"), "a");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("tracked.txt"), "changed");
    repository.write(QStringLiteral("docs/new.txt"), "n");
    repository.write(QStringLiteral("clean/kept.txt"), "k");
    // Stages only the folder clean, so that docs stays untracked and tracked.txt keeps its
    // uncommitted change.
    repository.git({ QStringLiteral("add"), QStringLiteral("clean") });
    repository.git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("clean") });

    PaneViewModel pane;
    pane.gitStatus().setRefreshDelay(1ms);
    pane.navigate(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(settled(pane, 1));
    ASSERT_TRUE(pane.gitSnapshot().has_value());
    const struct {
        const char *name;
        // Without a value the item must have no change at all, which differs from a change with an
        // empty label.
        std::optional<QString> label;
    } cases[] = {
        { "tracked.txt", QStringLiteral("Modified") },
        { "docs", QStringLiteral("Untracked") },
        { "clean", std::nullopt },
    };
    for (const auto &test : cases) {
        const FileItem *item = itemNamed(pane, QString::fromUtf8(test.name));
        ASSERT_NE(item, nullptr) << test.name;
        const auto change = pane.gitChange(*item);
        EXPECT_EQ(change ? std::optional<QString>(change->statusLabel()) : std::nullopt, test.label) << test.name;
    }

    // A reload drops the badges at once, before its listing arrives.
    const qint64 revision = pane.contentsRevision();
    pane.reload();
    EXPECT_FALSE(pane.gitSnapshot().has_value());
    ASSERT_TRUE(settled(pane, revision + 1));
    EXPECT_TRUE(pane.gitSnapshot().has_value());
}

TEST(PaneGitBadges, PlainAndRemoteFoldersShowNoBadgesAndNoMessage)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("new.txt"), "n");
    const QString plain = repository.tree().makeFolder(QStringLiteral("plain"));
    repository.tree().writeFile(QStringLiteral("plain/file.txt"));

    PaneViewModel pane;
    pane.gitStatus().setRefreshDelay(1ms);
    // Leaving the work tree while its read may still run: only the plain folder's answer stays.
    pane.navigate(QUrl::fromLocalFile(repository.root()));
    pane.navigate(QUrl::fromLocalFile(plain));
    // Only the plain folder has file.txt, so the revision read next belongs to that folder and not
    // to the work tree left behind.
    ASSERT_TRUE(waitUntil([&] { return itemNamed(pane, QStringLiteral("file.txt")) != nullptr; }));
    ASSERT_TRUE(settled(pane, pane.contentsRevision()));
    EXPECT_FALSE(pane.gitSnapshot().has_value());
    EXPECT_FALSE(pane.errorMessage().has_value());

    pane.navigate(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(waitUntil([&] { return pane.gitSnapshot().has_value(); }));
    // Kept to show that moving to a remote folder drops the snapshot without starting a refresh or
    // changing the token.
    const qint64 token = pane.gitStatus().gitStatusToken();
    pane.navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv/repo")));
    EXPECT_FALSE(pane.gitSnapshot().has_value());
    EXPECT_FALSE(pane.gitStatus().hasRefreshInFlight());
    EXPECT_EQ(pane.gitStatus().gitStatusToken(), token);
}
