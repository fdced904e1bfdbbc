#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest time the event loop went without running a 1 ms timer while measuring: how long
// the GUI thread was held by the work measured.
class StallMeter {
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            if (m_measuring)
                m_longest = qMax(m_longest, m_sinceTick.elapsed());
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start(1);
    }

    // Starts a measured stretch; `measuring` false starts one that does not count (a warm-up).
    void begin(bool measuring = true)
    {
        m_sinceTick.restart();
        m_measuring = measuring;
    }
    void end() { m_measuring = false; }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    bool m_measuring = false;
};
