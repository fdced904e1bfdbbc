#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

// The one request of a tool whose outcome may still land. Beginning another or retiring it raises
// the running work's stop flag and gives up its number, so whatever that work still delivers is
// told apart and dropped. Destroyed, it stops the work.
class LatestRequest {
public:
    using StopFlag = std::shared_ptr<std::atomic<bool>>;
    struct Ticket {
        quint64 number;
        StopFlag stop;
    };

    LatestRequest() = default;
    LatestRequest(const LatestRequest &) = delete;
    LatestRequest &operator=(const LatestRequest &) = delete;
    ~LatestRequest() { retire(); }

    Ticket begin()
    {
        retire();
        m_stop = std::make_shared<std::atomic<bool>>(false);
        return { m_number, m_stop };
    }
    void retire()
    {
        if (m_stop)
            m_stop->store(true);
        m_stop.reset();
        ++m_number;
    }
    bool isCurrent(quint64 number) const { return number == m_number; }

private:
    StopFlag m_stop;
    quint64 m_number = 0;
};
