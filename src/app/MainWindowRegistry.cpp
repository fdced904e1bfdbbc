/*
 * Holds a guarded pointer to the main window and brings that window forward, at once or by
 * polling. `raiseWithRetry` and `attempt` call each other through a timer, so waiting never blocks
 * the event loop.
 */
#include "app/MainWindowRegistry.h"

#include <QTimer>

MainWindowRegistry &MainWindowRegistry::shared()
{
    static MainWindowRegistry instance;
    return instance;
}

void MainWindowRegistry::unregister(QWidget *window)
{
    if (m_window == window)
        m_window = nullptr;
}

bool MainWindowRegistry::raise()
{
    QWidget *window = m_window;
    if (!window)
        return false;
    bringToFront(window);
    // The window is the timer's context, so the second request is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, window, [window] { bringToFront(window); });
    return true;
}

void MainWindowRegistry::bringToFront(QWidget *window)
{
    // Clears only the minimised flag, so a maximised or full-screen window comes back as it was.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (window->isHidden())
        window->show();
    window->raise();
    window->activateWindow();
}

void MainWindowRegistry::raiseWithRetry(int attempts, std::function<void()> followUp)
{
    if (attempts <= 0)
        return;
    // The first attempt also waits: 20 attempts run from about 50 ms to 1000 ms after the call.
    QTimer::singleShot(retryIntervalMs,
        [this, attempts, followUp = std::move(followUp)]() mutable { attempt(attempts - 1, std::move(followUp)); });
}

void MainWindowRegistry::attempt(int remaining, std::function<void()> followUp)
{
    if (raise()) {
        if (followUp)
            followUp();
        return;
    }
    if (remaining > 0)
        raiseWithRetry(remaining, std::move(followUp));
}
