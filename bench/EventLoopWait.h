#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Runs the event loop until `condition` holds; false after `timeoutMs`. The condition is checked
// after every batch of events, so the time measured ends with the event that made it true. The
// loop sleeps between events as the application's own does: a busy loop here would take a core
// from the work being timed.
inline bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the wait now and then, so the time-out is seen while nothing else happens.
    QTimer wake;
    wake.start(20);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
