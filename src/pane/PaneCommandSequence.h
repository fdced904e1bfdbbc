#pragma once

#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>

// The commands of a pane that change its folder, one after another: a new folder made while the
// previous one is still being created must see that name taken. Each command starts once the one
// before it has ended; the first starts at once, and runs on the caller's stack until it first
// waits. The sequence outlives its owner while a command runs.
class PaneCommandSequence : public std::enable_shared_from_this<PaneCommandSequence> {
public:
    using Command = std::function<QCoro::Task<>()>;

    void run(Command command);

private:
    static QCoro::Task<> drain(std::shared_ptr<PaneCommandSequence> sequence);

    std::deque<Command> m_waiting;
    bool m_running = false;
};
