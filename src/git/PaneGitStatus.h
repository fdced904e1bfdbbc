#pragma once

#include "git/GitRepositorySnapshot.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The git badges of one pane: the snapshot of the work tree that holds the pane's folder, read in
// the background after each applied local listing, and the change each listed item shows.
//
// A refresh waits `refreshDelay` before it reads, and each new refresh cancels the one before, so a
// burst of reloads runs git once. A result publishes only if its refresh was not cancelled, the
// pane still exists, no newer refresh started (token) and the pane still shows the same folder; a
// cancelled refresh lets a running git finish and drops what it read. A failed read clears the
// badges silently. SFTP folders and the This PC overview never run git. GUI thread only.
class PaneGitStatus : public QObject {
    Q_OBJECT

public:
    // Collapses bursts of reloads (repeated navigation, operations that reload both panes) into one
    // git run, short enough that badges follow a listing without a visible lag.
    static constexpr std::chrono::milliseconds refreshDelay { 180 };

    struct Location {
        QUrl currentURL;
        bool isRemoteLocation = false;
        bool showingThisPC = false;
    };
    using LocationSource = std::function<Location()>;
    using SnapshotLoader = std::function<QCoro::Task<std::optional<GitRepositorySnapshot>>(const QUrl &)>;

    explicit PaneGitStatus(
        LocationSource location, SnapshotLoader loader = &GitRepositorySnapshot::load, QObject *parent = nullptr);
    ~PaneGitStatus() override;

    const std::optional<GitRepositorySnapshot> &gitSnapshot() const { return m_gitSnapshot; }
    qint64 gitStatusToken() const { return m_gitStatusToken; }
    bool hasRefreshInFlight() const { return m_gitStatusTask != nullptr; }

    // Called as the last step of an applied local listing.
    void refreshGitStatus();
    // A reload drops the badges at once; the refresh in flight, if any, carries on.
    void clearSnapshot();
    std::optional<GitFileChange> gitChange(const QUrl &itemURL) const;

    // Tests shorten the wait; the product keeps refreshDelay.
    void setRefreshDelay(std::chrono::milliseconds delay) { m_refreshDelay = delay; }

Q_SIGNALS:
    // Every assignment of the snapshot, also of an equal one.
    void gitSnapshotChanged();

private:
    struct RefreshTask {
        QUrl folder;
        qint64 token = 0;
        bool cancelled = false;
    };

    void cancelTask();
    void setGitSnapshot(std::optional<GitRepositorySnapshot> snapshot);
    bool mayPublish(const RefreshTask &task) const;
    static QCoro::Task<> runRefresh(QPointer<PaneGitStatus> self, std::shared_ptr<RefreshTask> task,
        SnapshotLoader loader, std::chrono::milliseconds delay);

    LocationSource m_location;
    SnapshotLoader m_loader;
    std::chrono::milliseconds m_refreshDelay = refreshDelay;
    std::optional<GitRepositorySnapshot> m_gitSnapshot;
    qint64 m_gitStatusToken = 0;
    std::shared_ptr<RefreshTask> m_gitStatusTask;
};
