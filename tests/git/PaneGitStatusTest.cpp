#include "GitRepositoryFixture.h"

#include "git/GitCommandError.h"
#include "git/PaneGitStatus.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <QCoroSignal>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Holds back a fake read until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// A pane's location as the tests move it, and a loader that counts its calls and answers a
// snapshot whose root is the folder asked for, with one untracked file "new.txt".
struct FakePane {
    PaneGitStatus::Location location { QUrl::fromLocalFile(QStringLiteral("/x/a")) };
    QList<QUrl> loads;
    Gate *gate = nullptr; // when set, reads of `gatedFolder` wait for it
    QUrl gatedFolder;
    bool failing = false;

    std::unique_ptr<PaneGitStatus> make()
    {
        auto status = std::make_unique<PaneGitStatus>([this] { return location; },
            [this](const QUrl &folder) -> QCoro::Task<std::optional<GitRepositorySnapshot>> {
                const QUrl asked = folder;
                loads.append(asked);
                if (gate && asked == gatedFolder)
                    co_await qCoro(gate, &Gate::opened);
                if (failing)
                    throw GitCommandError(QStringLiteral("fatal: broken"));
                co_return GitRepositorySnapshot(asked, QStringLiteral("main"),
                    { GitFileChange { QStringLiteral("new.txt"), std::nullopt, u'?', u'?' } }, std::nullopt, 0, 0,
                    std::nullopt);
            });
        status->setRefreshDelay(1ms);
        return status;
    }
};

QUrl item(const QUrl &folder)
{
    return QUrl::fromLocalFile(folder.toLocalFile() + QStringLiteral("/new.txt"));
}

} // namespace

TEST(PaneGitStatus, RefreshesWithinTheDelayRunGitOnceForTheLast)
{
    FakePane pane;
    auto status = pane.make();
    status->setRefreshDelay(PaneGitStatus::refreshDelay);
    QSignalSpy published(status.get(), &PaneGitStatus::gitSnapshotChanged);

    status->refreshGitStatus();
    pane.location.currentURL = QUrl::fromLocalFile(QStringLiteral("/x/b"));
    status->refreshGitStatus();
    pane.location.currentURL = QUrl::fromLocalFile(QStringLiteral("/x/c"));
    status->refreshGitStatus();
    EXPECT_TRUE(pane.loads.isEmpty());
    EXPECT_EQ(status->gitStatusToken(), 3);

    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(pane.loads, QList<QUrl> { pane.location.currentURL });
    ASSERT_TRUE(status->gitSnapshot().has_value());
    EXPECT_EQ(status->gitChange(item(pane.location.currentURL))->statusLabel(), QStringLiteral("Untracked"));
    EXPECT_FALSE(status->hasRefreshInFlight());
    // The two cancelled refreshes started their delay first, so it ran out before the last one's:
    // they ended without reading.
    EXPECT_EQ(pane.loads.size(), 1);
    EXPECT_EQ(published.size(), 1);
}

TEST(PaneGitStatus, RemoteFoldersAndThisPCRunNoGitAndClearTheBadges)
{
    FakePane pane;
    auto status = pane.make();
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return status->gitSnapshot().has_value(); }));

    for (const bool remote : { true, false }) {
        pane.location.isRemoteLocation = remote;
        pane.location.showingThisPC = !remote;
        const qint64 token = status->gitStatusToken();
        status->refreshGitStatus();
        EXPECT_FALSE(status->gitSnapshot().has_value());
        EXPECT_FALSE(status->gitChange(item(pane.location.currentURL)).has_value());
        EXPECT_EQ(status->gitStatusToken(), token);
    }

    // A local refresh still waiting is cancelled by one that finds the pane remote.
    pane.location = { QUrl::fromLocalFile(QStringLiteral("/x/a")) };
    status->refreshGitStatus();
    pane.location = { QUrl(QStringLiteral("sftp://host/x/a")), true, false };
    status->refreshGitStatus();
    EXPECT_FALSE(status->gitSnapshot().has_value());
    // A later local refresh reads after the cancelled one's delay has run out: only it reads.
    pane.location = { QUrl::fromLocalFile(QStringLiteral("/x/b")) };
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return status->gitSnapshot().has_value(); }));
    EXPECT_EQ(pane.loads, (QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/x/a")), pane.location.currentURL }));
}

TEST(PaneGitStatus, AResultForAFolderThePaneLeftIsDropped)
{
    FakePane pane;
    Gate gate;
    pane.gate = &gate;
    const QUrl first = pane.location.currentURL;
    pane.gatedFolder = first;
    auto status = pane.make();

    // Navigated away and refreshed again while git still runs for the first folder.
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return pane.loads.size() == 1; }));
    pane.location.currentURL = QUrl::fromLocalFile(QStringLiteral("/x/b"));
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return status->gitSnapshot().has_value(); }));
    gate.open(); // the held-back read finishes and tries to publish before open() returns
    EXPECT_EQ(status->gitSnapshot()->rootPath(), QStringLiteral("/x/b"));

    // Navigated away without a new refresh: the folder test alone drops the result.
    pane.gatedFolder = pane.location.currentURL;
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return pane.loads.size() == 3; }));
    status->clearSnapshot(); // the reload of the new folder
    pane.location.currentURL = QUrl::fromLocalFile(QStringLiteral("/x/c"));
    gate.open();
    EXPECT_FALSE(status->gitSnapshot().has_value());
    EXPECT_TRUE(status->hasRefreshInFlight());
}

TEST(PaneGitStatus, AFailedReadClearsTheBadgesAndAGonePaneIsLeftAlone)
{
    FakePane pane;
    auto status = pane.make();
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return status->gitSnapshot().has_value(); }));
    pane.failing = true;
    QSignalSpy published(status.get(), &PaneGitStatus::gitSnapshotChanged);
    status->refreshGitStatus();
    ASSERT_TRUE(published.wait(5000));
    EXPECT_FALSE(status->gitSnapshot().has_value());
    EXPECT_FALSE(status->hasRefreshInFlight());

    Gate gate;
    pane.gate = &gate;
    pane.gatedFolder = pane.location.currentURL;
    pane.failing = false;
    status->refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return pane.loads.size() == 3; }));
    status.reset();
    gate.open(); // the read ends after its pane: nothing to publish to
}

TEST(PaneGitStatus, RealWorkTreesGetBadgesAndPlainFoldersNone)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("sub/new.txt"), "n");
    const QString plain = repository.tree().makeFolder(QStringLiteral("plain"));
    PaneGitStatus::Location location { QUrl::fromLocalFile(repository.root()) };
    PaneGitStatus status([&] { return location; });
    status.setRefreshDelay(1ms);

    status.refreshGitStatus();
    ASSERT_TRUE(waitUntil([&] { return status.gitSnapshot().has_value(); }));
    const auto folderChange = status.gitChange(QUrl::fromLocalFile(repository.path(QStringLiteral("sub"))));
    ASSERT_TRUE(folderChange.has_value());
    EXPECT_EQ(folderChange->path, QStringLiteral("sub/new.txt"));

    QSignalSpy published(&status, &PaneGitStatus::gitSnapshotChanged);
    location.currentURL = QUrl::fromLocalFile(plain);
    status.refreshGitStatus();
    ASSERT_TRUE(published.wait(10000));
    EXPECT_FALSE(status.gitSnapshot().has_value());
}

#include "PaneGitStatusTest.moc"
