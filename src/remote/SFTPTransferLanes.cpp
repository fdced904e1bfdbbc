// Large files over more than one connection: the session's own and a few extra ones ("lanes")
// opened for the one transfer, signed in as the session was, and closed when it ends.
#include "remote/SFTPConnectionManager.h"

#include "remote/SFTPConnectionError.h"
#include "remote/SFTPFileStreams.h"
#include "remote/SSHConnection.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>

#include <vector>

// The extra connections of one transfer, and how it stands. GUI thread only.
struct SFTPConnectionManager::LaneGroup {
    enum class State { connecting, moving, done };
    struct Lane {
        std::shared_ptr<SSHConnection> client;
        State state = State::connecting;
    };

    QString sessionKey;
    std::shared_ptr<SFTPTransferShare> share;
    LaneStart start;
    std::vector<Lane> lanes;
    bool sessionLaneEnded = false;
    std::exception_ptr laneFailure; // the first extra lane that failed after it took a range

    Lane *find(const std::shared_ptr<SSHConnection> &client)
    {
        for (Lane &lane : lanes)
            if (lane.client == client)
                return &lane;
        return nullptr;
    }
    void setState(const std::shared_ptr<SSHConnection> &client, State state)
    {
        if (Lane *lane = find(client))
            lane->state = state;
    }
    bool isMoving(const std::shared_ptr<SSHConnection> &client)
    {
        const Lane *lane = find(client);
        return lane && lane->state == State::moving;
    }
    // Shuts the sockets down, of lanes still connecting only or of all.
    void abort(bool movingToo)
    {
        for (const Lane &lane : lanes)
            if (lane.state == State::connecting || (movingToo && lane.state == State::moving))
                lane.client->abort();
    }
    // A lane failed with its part of the file: the others stop taking ranges and end.
    void fail(std::exception_ptr failure)
    {
        if (!laneFailure)
            laneFailure = failure;
        share->ranges.stop();
        abort(true);
    }
};

QCoro::Task<void> SFTPConnectionManager::transferInLanes(
    Session session, std::shared_ptr<SFTPTransferShare> share, LaneStart start)
{
    auto group = std::make_shared<LaneGroup>();
    group->sessionKey = session.request.sessionKey();
    group->share = share;
    group->start = start;
    m_laneGroups.insert(group->sessionKey, group);
    std::vector<QCoro::Task<void>> extraLanes;
    for (int lane = 1; share->inLanes && lane <= qMin(m_lanePolicy.extraLanes, 63); ++lane)
        extraLanes.push_back(runExtraLane(session, group, lane));

    std::exception_ptr failure;
    QFuture<bool> moving = start(session.client, 0);
    try {
        co_await moving;
    } catch (...) {
        failure = std::current_exception();
        share->ranges.stop();
    }
    // With the session's lane done, every range is taken: lanes still signing in are not needed.
    group->sessionLaneEnded = true;
    group->abort(bool(failure));
    for (QCoro::Task<void> &lane : extraLanes)
        co_await std::move(lane);
    m_laneGroups.remove(group->sessionKey, group);
    if (!failure)
        failure = group->laneFailure;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SFTPConnectionManager::runExtraLane(Session session, std::shared_ptr<LaneGroup> group, int lane)
{
    auto client = std::make_shared<SSHConnection>();
    group->lanes.push_back(LaneGroup::Lane { client, LaneGroup::State::connecting });
    bool usable = false;
    try {
        QCoro::Task<void> opening = openLane(session, client);
        co_await std::move(opening);
        QFuture<bool> ready = group->share->ready();
        usable = co_await ready;
    } catch (...) {
        // A lane that cannot start is left out; the transfer goes on without it.
    }
    if (!usable || group->sessionLaneEnded) {
        group->setState(client, LaneGroup::State::done);
        client->close();
        co_return;
    }
    if (m_laneObserver)
        m_laneObserver();
    group->setState(client, LaneGroup::State::moving);
    watchLane(client, group);
    QFuture<bool> moving = group->start(client, lane);
    try {
        co_await moving;
    } catch (...) {
        // Failing before it took a range, it took nothing from the others.
        if (group->share->ranges.hasTaken(lane))
            group->fail(std::current_exception());
    }
    group->setState(client, LaneGroup::State::done);
    client->close();
}

// The session's keep-alive, for one lane while it moves its part: a silent server ends the
// lane with the time-out, and with it the transfer.
QCoro::Task<void> SFTPConnectionManager::watchLane(
    std::shared_ptr<SSHConnection> lane, std::shared_ptr<LaneGroup> group)
{
    QPointer<SFTPConnectionManager> self(this);
    const std::chrono::milliseconds interval = m_limits.keepAliveInterval;
    const std::optional<QString> sessionStays;
    std::optional<quint64> heard = lane->traffic();
    for (;;) {
        QCoro::Task<> sleeping = QCoro::sleepFor(interval);
        co_await std::move(sleeping);
        if (!self || !group->isMoving(lane))
            co_return;
        // A probe that timed out shut the lane down; one that failed found it gone.
        QCoro::Task<std::optional<quint64>> checking = self->stillAnswers(lane, *heard, sessionStays);
        heard = co_await std::move(checking);
        if (!heard)
            co_return;
    }
}

// Each lane that had taken a range then fails its transfer; one still signing in is left out.
void SFTPConnectionManager::abortLanes(const QString &sessionKey)
{
    for (const std::shared_ptr<LaneGroup> &group : m_laneGroups.values(sessionKey))
        group->abort(true);
}
