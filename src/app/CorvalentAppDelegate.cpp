/*
 * Turns the application's aboutToQuit into one clean-shutdown callback, which runs only if
 * attach() was called before. A relaunch takes two steps: quitAndRelaunch() sets a flag and quits,
 * and finishAfterEventLoop() reads the flag once the lock is released.
 */
#include "app/CorvalentAppDelegate.h"

#include "core/RecoveryManager.h"

#include <QCoreApplication>
#include <QProcess>

CorvalentAppDelegate::CorvalentAppDelegate(CleanShutdown cleanShutdown, QObject *parent)
    : QObject(parent)
    , m_cleanShutdown(std::move(cleanShutdown))
{
}

CorvalentAppDelegate &CorvalentAppDelegate::shared()
{
    static CorvalentAppDelegate *instance
        = new CorvalentAppDelegate([] { RecoveryManager::shared().markCleanShutdown(); });
    return *instance;
}

void CorvalentAppDelegate::attach()
{
    // The unique connection keeps a repeated attach() from running the shutdown callback twice.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CorvalentAppDelegate::applicationWillTerminate,
        Qt::UniqueConnection);
}

void CorvalentAppDelegate::applicationWillTerminate()
{
    if (m_cleanShutdown)
        m_cleanShutdown();
}

void CorvalentAppDelegate::requestQuit()
{
    Q_EMIT quitRequested();
    QCoreApplication::quit();
}

void CorvalentAppDelegate::quitAndRelaunch()
{
    m_relaunchRequested = true;
    requestQuit();
}

void CorvalentAppDelegate::finishAfterEventLoop(
    const std::function<void()> &releaseInstanceLock, const ProcessStarter &startProcess)
{
    if (releaseInstanceLock)
        releaseInstanceLock();
    if (!m_relaunchRequested)
        return;
    const QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name, so mid(1) drops it: { "app", "x" } passes on {
    // "x" }.
    startProcess(QCoreApplication::applicationFilePath(), arguments.mid(1));
}

bool CorvalentAppDelegate::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

#include "moc_CorvalentAppDelegate.cpp"
