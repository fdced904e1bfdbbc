#include "core/RecoveryManager.h"

#include "core/CoreTimeLimits.h"
#include "core/ProgressCenter.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "platform/HiddenCopies.h"
#include "platform/InterruptedSaves.h"
#include "platform/KeptAside.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"
#include "platform/StoredFileWrites.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QString folderOrTemporary()
{
    try {
        return AppPaths::applicationFolder();
    } catch (const AppError &error) {
        // Later reads find nothing and writes fail quietly; the app still starts.
        qWarning("%s", error.what());
        return QDir::tempPath() + QStringLiteral("/Corvalent");
    }
}

} // namespace

RecoveryManager::Timings RecoveryManager::defaultTimings()
{
    return { CoreTimeLimits::sessionSaveDelay, CoreTimeLimits::sessionRestoredNoticeDuration };
}

RecoveryManager::RecoveryManager(const QString &folder, Timings timings, ProgressCenter *progress, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_sessionPath(folder + QStringLiteral("/session.json"))
    , m_operations(folder, progress ? *progress : ProgressCenter::shared())
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    m_saveTimer.setInterval(timings.sessionSaveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &RecoveryManager::saveSessionNow);

    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setTimerType(Qt::PreciseTimer);
    m_noticeTimer.setInterval(timings.noticeDuration);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] { setShowSessionRecoveredNotice(false); });

    Settings::Handle settings = Settings::open();
    const QVariant flag = settings.value(QString::fromLatin1(lastRunCleanKey));
    m_previousRunEndedUnexpectedly = flag.isValid() && !flag.toBool();
    writeCleanFlag(false);
    m_operations.loadInterruptedOperation();
    // Hidden copies that killed saves left beside their files: off the GUI thread, since one may
    // lie on a stalled mount. Saves of this run are recorded too, and left alone. What became of
    // the files is for the window to tell.
    detachedWorkPool().start([folder] { InterruptedSaves::shared().report(HiddenCopies::removeLeftovers(folder)); });
}

RecoveryManager &RecoveryManager::shared()
{
    static RecoveryManager *instance = new RecoveryManager(folderOrTemporary());
    return *instance;
}

void RecoveryManager::setSessionSnapshotProvider(std::function<AppSessionSnapshot()> provider)
{
    m_snapshotProvider = std::move(provider);
}

void RecoveryManager::scheduleSessionSave()
{
    m_saveTimer.start();
}

void RecoveryManager::saveSessionNow()
{
    m_saveTimer.stop();
    if (!m_snapshotProvider)
        return;
    // Each save writes the whole session: one that failed is made good by the next change's.
    OrderedWrites::post([snapshot = m_snapshotProvider(), path = m_sessionPath] {
        try {
            writeSession(snapshot, path);
            StoredFileWrites::shared().reportSuccess(path);
        } catch (const AppError &error) {
            qWarning("The session was not saved to %s: %s", qPrintable(path), error.what());
            StoredFileWrites::shared().reportFailure(path, error.message());
        }
    });
}

void RecoveryManager::writeSession(const AppSessionSnapshot &snapshot, const QString &path)
{
    QSaveFile file(path);
    const QByteArray bytes = SessionFormat::encode(snapshot);
    // QSaveFile writes a temporary file beside the target, syncs it and renames it over the target.
    // Its commit does not see a buffered write that fails as it closes (a full disk): it would
    // put an empty file in place of the session. The flush before it does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw AppError(file.errorString());
}

std::optional<AppSessionSnapshot> RecoveryManager::loadSession()
{
    QFile file(m_sessionPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    int unreadableParts = 0;
    auto snapshot = SessionFormat::decode(bytes, &unreadableParts);
    const bool readable = snapshot && snapshot->version == AppSessionSnapshot::currentVersion;
    if (!bytes.isEmpty() && (!readable || unreadableParts > 0))
        KeptAside::keepFileAside(m_sessionPath, KeptAside::How::rename);
    if (!readable || snapshot->tabs.isEmpty())
        return std::nullopt;
    return snapshot;
}

void RecoveryManager::showSessionRecoveredNoticeIfNeeded()
{
    if (!m_previousRunEndedUnexpectedly)
        return;
    setShowSessionRecoveredNotice(true);
    m_noticeTimer.start();
}

void RecoveryManager::setShowSessionRecoveredNotice(bool show)
{
    if (!show)
        m_noticeTimer.stop();
    if (m_showSessionRecoveredNotice == show)
        return;
    m_showSessionRecoveredNotice = show;
    Q_EMIT showSessionRecoveredNoticeChanged();
}

void RecoveryManager::markCleanShutdown()
{
    saveSessionNow();
    writeCleanFlag(true);
    // The application ends next: both must be on the disk first.
    OrderedWrites::waitForAll();
}

void RecoveryManager::writeCleanFlag(bool clean)
{
    // Written behind the session writes asked for before it: true only once the session is whole.
    Settings::open().setValue(QString::fromLatin1(lastRunCleanKey), clean);
}

#include "moc_RecoveryManager.cpp"
