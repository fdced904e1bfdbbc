#pragma once

#include "core/OperationRecovery.h"
#include "core/SessionSnapshot.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class ProgressCenter;

// Keeps the application's state across runs: the session file "session.json" in the application
// folder (the tabs and panes of the window), its debounced and immediate saves, and the clean-exit
// flag "recovery.lastRunEndedCleanly" in the settings, which tells the next start whether this run
// ended in order. The operation journal and the rollback of an interrupted operation belong to this
// object too; they live in classes of their own that it holds, so the session part stays as is.
// GUI thread only. A session write is one small atomic file write, made off the GUI thread by
// OrderedWrites: in the order of the saves, and before the settings changed after it.
class RecoveryManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showSessionRecoveredNotice READ showSessionRecoveredNotice WRITE setShowSessionRecoveredNotice
            NOTIFY showSessionRecoveredNoticeChanged)

public:
    static constexpr const char *lastRunCleanKey = "recovery.lastRunEndedCleanly";

    struct Timings {
        std::chrono::milliseconds sessionSaveDelay;
        std::chrono::milliseconds noticeDuration;
    };
    static Timings defaultTimings();

    // Reads the clean-exit flag of the previous run and stores false at once, so a run that never
    // reaches markCleanShutdown leaves false behind. `folder` is the application folder. An
    // interrupted operation found in the journal becomes the pending one (the window raises the
    // prompt); its rollback reports to `progress` (the shared progress centre when none). The
    // hidden copies that saves of earlier runs left are cleared on the thread pool
    // (HiddenCopies::removeLeftovers), which reports what it made of them to InterruptedSaves.
    explicit RecoveryManager(const QString &folder, Timings timings = defaultTimings(),
        ProgressCenter *progress = nullptr, QObject *parent = nullptr);
    static RecoveryManager &shared();

    // Where the session comes from when it is written (the tabs model registers itself).
    void setSessionSnapshotProvider(std::function<AppSessionSnapshot()> provider);

    // A save 0.25 s after the last request: a burst of changes gives one write.
    void scheduleSessionSave();
    bool isSessionSavePending() const { return m_saveTimer.isActive(); }
    // Takes the snapshot now, hands its write to OrderedWrites and cancels a pending debounced
    // save. A failed write is logged and reported to StoredFileWrites (the window tells the user);
    // the previous file stays whole, and the next save writes the whole session again.
    void saveSessionNow();
    // None when the file is missing, unreadable, malformed, of another version or without tabs.
    // Tabs that cannot be read are left out alone. A file that is damaged in any part, or of
    // another version, is renamed to "session.json.unreadable.<UTC time>" first, so the next save
    // does not overwrite the only record of those tabs.
    std::optional<AppSessionSnapshot> loadSession();
    // Writes the snapshot atomically (a complete temporary file replaces the target); throws AppError
    // with the system's reason.
    static void writeSession(const AppSessionSnapshot &snapshot, const QString &path);

    // After tabs were restored: raises the notice for its duration when the previous run crashed.
    void showSessionRecoveredNoticeIfNeeded();
    bool showSessionRecoveredNotice() const { return m_showSessionRecoveredNotice; }
    void setShowSessionRecoveredNotice(bool show);

    // At orderly termination: the session is written first, then the flag turns true; returns
    // once both are on the disk.
    void markCleanShutdown();

    bool previousRunEndedUnexpectedly() const { return m_previousRunEndedUnexpectedly; }
    // The operation journal of the copy, move and Trash jobs and the review of an interrupted one.
    OperationRecovery &operations() { return m_operations; }
    const QString &applicationFolder() const { return m_folder; }
    const QString &sessionPath() const { return m_sessionPath; }

Q_SIGNALS:
    void showSessionRecoveredNoticeChanged();

private:
    void writeCleanFlag(bool clean);

    QString m_folder;
    QString m_sessionPath;
    bool m_previousRunEndedUnexpectedly = false;
    bool m_showSessionRecoveredNotice = false;
    std::function<AppSessionSnapshot()> m_snapshotProvider;
    QTimer m_saveTimer;
    QTimer m_noticeTimer;
    OperationRecovery m_operations;
};
