#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Remembers the main window, without owning it, so that the tray menu can bring it forward.
class MainWindowRegistry {
public:
    // Pause between two attempts of `raiseWithRetry`.
    static constexpr int retryIntervalMs = 50;

    static MainWindowRegistry &shared();

    QWidget *registeredWindow() const { return m_window; }
    void setRegisteredWindow(QWidget *window) { m_window = window; }
    // Forgets `window` when it is the registered one; any other window changes nothing.
    void unregister(QWidget *window);

    // Brings the registered window forward now and once more on the next turn of the event loop
    // (a window manager may refuse the first request while a menu is closing). False, with no
    // effect, when no window is registered.
    bool raise();
    static void bringToFront(QWidget *window);

    // Tries `raise` every `retryIntervalMs` up to `attempts` times; runs `followUp` once, after the
    // first success, and drops it when every attempt fails.
    void raiseWithRetry(int attempts, std::function<void()> followUp);

private:
    void attempt(int remaining, std::function<void()> followUp);

    QPointer<QWidget> m_window;
};
