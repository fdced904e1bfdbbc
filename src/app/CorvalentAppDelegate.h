#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// The application's end of life. `applicationWillTerminate` runs when the event loop is about to
// end, whatever asked for it (menu, tray, Ctrl+Q, a termination signal, the last window closing):
// it saves the session and marks the run as ended cleanly. A relaunch is only recorded while the
// process runs; `finishAfterEventLoop` starts the new instance once this one has let go of its
// single-instance lock, so two instances never write the same session and flag.
class CorvalentAppDelegate : public QObject {
    Q_OBJECT
public:
    using CleanShutdown = std::function<void()>;
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit CorvalentAppDelegate(CleanShutdown cleanShutdown = {}, QObject *parent = nullptr);

    // The shared delegate marks a clean shutdown through the shared recovery manager.
    static CorvalentAppDelegate &shared();

    // Connects `applicationWillTerminate` to the application's aboutToQuit.
    void attach();

    void applicationWillTerminate();

    // The orderly quit every quit command takes.
    void requestQuit();
    // Quits as `requestQuit` does and starts a new instance after this one has ended.
    void quitAndRelaunch();
    bool relaunchRequested() const { return m_relaunchRequested; }

    // Call after the event loop has returned: releases the single-instance lock, then, when a
    // relaunch was requested, starts the program again with the same arguments.
    void finishAfterEventLoop(
        const std::function<void()> &releaseInstanceLock, const ProcessStarter &startProcess = startDetached);

    static bool startDetached(const QString &program, const QStringList &arguments);

Q_SIGNALS:
    void quitRequested();

private:
    CleanShutdown m_cleanShutdown;
    bool m_relaunchRequested = false;
};
