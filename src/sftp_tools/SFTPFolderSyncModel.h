#pragma once

#include "operations/FileConflictPrompt.h"
#include "platform/LatestRequest.h"
#include "sftp_tools/SFTPFolderSyncEntry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FileOperationQueue;
class ProgressCenter;
class SFTPConnectionManager;

// Where the compare and the runs go; the shared ones when not given.
struct SFTPFolderSyncServices {
    SFTPConnectionManager *manager = nullptr;
    ProgressCenter *progress = nullptr;
    FileOperationQueue *queue = nullptr;
};

// The state of the compare-and-sync sheet of one SFTP folder: the chosen local folder, the entries
// of the last compare with the user's selection, and the runs it queued. GUI thread only.
//
// Held by shared pointer: a running compare and a queued or running sync keep it alive after the
// sheet has gone, so the run still reloads the pane and the compare after it still lands. Only the
// newest compare publishes; an older one's result is dropped. Entries remember the local folder
// they were compared with, and nothing is synced while that is not the chosen folder (a newly
// chosen folder's compare failed): a run never writes into a folder nobody compared.
class SFTPFolderSyncModel : public QObject, public std::enable_shared_from_this<SFTPFolderSyncModel> {
    Q_OBJECT
    Q_PROPERTY(QUrl localFolder READ localFolder NOTIFY localFolderChanged)
    Q_PROPERTY(bool isComparing READ isComparing NOTIFY isComparingChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QString errorText READ errorTextValue NOTIFY errorTextChanged)
    Q_PROPERTY(QString compareStatus READ compareStatus NOTIFY compareStatusChanged)
    Q_PROPERTY(bool verifyWithHash READ verifyWithHash WRITE setVerifyWithHash NOTIFY verifyWithHashChanged)
    Q_PROPERTY(QString conflictChoice READ conflictChoice WRITE setConflictChoice NOTIFY conflictChoiceChanged)

public:
    // Called at the end of every run with the local folders it added to or made.
    using FinishedHandler = std::function<void(const QList<QUrl> &localFolders)>;

    static std::shared_ptr<SFTPFolderSyncModel> create(
        const QUrl &remoteFolder, FinishedHandler onFinished, SFTPFolderSyncServices services = {});

    const QUrl &remoteFolder() const { return m_remoteFolder; }
    const QUrl &localFolder() const { return m_localFolder; }
    // Takes the folder and starts a compare.
    void chooseLocalFolder(const QUrl &folder);
    // Compares `remoteFolder` with the chosen local folder; nothing without one.
    void startCompare();

    const QList<SFTPFolderSyncEntry> &entries() const { return m_entries; }
    // The local folder the entries were compared with.
    const QUrl &entriesFolder() const { return m_entriesFolder; }
    const QSet<QString> &selected() const { return m_selected; }
    void setSelected(const QSet<QString> &selected);

    bool isComparing() const { return m_isComparing; }
    bool isSyncing() const { return m_isSyncing; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextValue() const { return m_errorText.value_or(QString()); }
    const QString &compareStatus() const { return m_compareStatus; }
    bool verifyWithHash() const { return m_verifyWithHash; }
    void setVerifyWithHash(bool verify);
    const QString &conflictChoice() const { return m_conflictChoice; }
    void setConflictChoice(const QString &choice);
    // "keepBoth", "skip", else replace.
    FileConflictPolicy conflictRule() const;

    // Selected, selectable by default, and with the side the copy reads from.
    bool isSyncable(const SFTPFolderSyncEntry &entry, bool download) const;
    // The syncable entries in list order; none while the entries are of another folder.
    QList<SFTPFolderSyncEntry> syncCandidates(bool download) const;
    // Whether a direction's button may start a run: candidates, and no run or compare under way.
    bool canSync(bool download) const;
    // Queues a run of the candidates with the current rule.
    void startSync(bool download);
    // "Sync 3 file(s) to this computer" or "Sync 3 file(s) to SFTP".
    static QString syncTitle(int count, bool download);

Q_SIGNALS:
    void localFolderChanged();
    void entriesChanged();
    void selectedChanged();
    void isComparingChanged();
    void isSyncingChanged();
    void errorTextChanged();
    void compareStatusChanged();
    void verifyWithHashChanged();
    void conflictChoiceChanged();

private:
    SFTPFolderSyncModel(const QUrl &remoteFolder, FinishedHandler onFinished, SFTPFolderSyncServices services);
    friend struct SFTPFolderSyncTasks;

    void setComparing(bool comparing);
    void setSyncing(bool syncing);
    void setErrorText(const std::optional<QString> &text);
    void setCompareStatus(const QString &status);
    void publish(QList<SFTPFolderSyncEntry> entries, const QUrl &folder);

    QUrl m_remoteFolder;
    FinishedHandler m_onFinished;
    SFTPFolderSyncServices m_services;
    QUrl m_localFolder;
    QList<SFTPFolderSyncEntry> m_entries;
    QUrl m_entriesFolder;
    QSet<QString> m_selected;
    bool m_isComparing = false;
    bool m_isSyncing = false;
    std::optional<QString> m_errorText;
    QString m_compareStatus = QStringLiteral("Comparing folders…");
    bool m_verifyWithHash = true;
    QString m_conflictChoice = QStringLiteral("replace");
    LatestRequest m_compare;
};
