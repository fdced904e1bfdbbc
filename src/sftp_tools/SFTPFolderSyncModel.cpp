/*
 * Holds the state of a folder compare and of the sync that follows it, and announces changes by
 * signals. startCompare takes a numbered ticket and launches a coroutine, whose result is
 * published only while that number is current. startSync freezes the selected entries into a
 * request and queues it; when the run ends, the folders are compared again. The coroutines share
 * ownership of the model, so it must be owned by a shared_ptr, as create arranges.
 */
#include "sftp_tools/SFTPFolderSyncModel.h"

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "sftp_tools/SFTPFolderCompare.h"
#include "sftp_tools/SFTPFolderSyncRun.h"

#include <QCoreApplication>

namespace {

// Clears `isSyncing` when the queue drops a run before starting it (the run clears it otherwise).
struct QueuedRunGuard {
    std::weak_ptr<SFTPFolderSyncModel> model;
    std::function<void()> clear;
    bool started = false;
    ~QueuedRunGuard()
    {
        // Runs when the last copy of the queued closure goes. A started run has set the flag and
        // clears the syncing state itself, so nothing is left to do.
        if (!started && clear && !model.expired())
            clear();
    }
};

} // namespace

struct SFTPFolderSyncTasks {
    static SFTPFolderCompare::Options optionsFor(
        const std::shared_ptr<SFTPFolderSyncModel> &model, quint64 number, LatestRequest::StopFlag stop)
    {
        // Weak, so that the callbacks alone do not keep the model alive; once it is gone,
        // verification reads as off and status texts are dropped.
        std::weak_ptr<SFTPFolderSyncModel> weak = model;
        SFTPFolderCompare::Options options;
        options.verifyWithHash = [weak] {
            const auto held = weak.lock();
            return held && held->m_verifyWithHash;
        };
        options.status = [weak, number](const QString &status) {
            // A superseded compare may still be reporting, and its text must not replace that of
            // the newer one.
            if (const auto held = weak.lock(); held && held->m_compare.isCurrent(number))
                held->setCompareStatus(status);
        };
        options.stop = std::move(stop);
        return options;
    }

    static QCoro::Task<void> compare(
        std::shared_ptr<SFTPFolderSyncModel> model, QUrl localFolder, quint64 number, LatestRequest::StopFlag stop)
    {
        SFTPConnectionManager &manager = *model->m_services.manager;
        std::exception_ptr failure;
        QList<SFTPFolderSyncEntry> entries;
        try {
            QCoro::Task<QList<SFTPFolderSyncEntry>> comparing = SFTPFolderCompare::compare(
                manager, model->m_remoteFolder, localFolder, optionsFor(model, number, stop));
            entries = co_await std::move(comparing);
        } catch (...) {
            // Kept rather than reported at once, since whether an error matters depends on the
            // check below: a superseded compare may end with an error nobody should see.
            failure = std::current_exception();
        }
        // Leaves the comparing flag alone too, as it now belongs to the newer compare.
        if (!model->m_compare.isCurrent(number))
            co_return;
        if (failure)
            model->setErrorText(errorDescription(failure));
        else
            model->publish(std::move(entries), localFolder);
        // Comes last, so listeners find the entries or the error already in place. After a failure
        // the earlier entries and selection remain.
        model->setComparing(false);
    }

    static QCoro::Task<void> runSync(
        std::shared_ptr<SFTPFolderSyncModel> model, SFTPFolderSyncRequest request, FileOperationCompletion done)
    {
        // Taken before the request is moved into the run.
        const QList<QUrl> changedFolders = SFTPFolderSyncRun::localFoldersChangedBy(request);
        QCoro::Task<SFTPFolderSyncOutcome> running
            = SFTPFolderSyncRun::run(std::move(request), *model->m_services.manager, *model->m_services.progress);
        const SFTPFolderSyncOutcome outcome = co_await std::move(running);
        model->setSyncing(false);
        if (model->m_onFinished)
            model->m_onFinished(changedFolders);
        model->startCompare();
        // Must follow startCompare, which clears the error text; in the other order the run's
        // failures would vanish at once.
        model->setErrorText(outcome.failures.isEmpty()
                ? std::nullopt
                : std::optional<QString>(outcome.failures.join(QLatin1Char('\n'))));
        done();
    }
};

std::shared_ptr<SFTPFolderSyncModel> SFTPFolderSyncModel::create(
    const QUrl &remoteFolder, FinishedHandler onFinished, SFTPFolderSyncServices services)
{
    return std::shared_ptr<SFTPFolderSyncModel>(new SFTPFolderSyncModel(remoteFolder, std::move(onFinished), services));
}

SFTPFolderSyncModel::SFTPFolderSyncModel(
    const QUrl &remoteFolder, FinishedHandler onFinished, SFTPFolderSyncServices services)
    : m_remoteFolder(remoteFolder)
    , m_onFinished(std::move(onFinished))
    , m_services(services)
{
    // Null services fall back to the shared instances here, so the rest of the code dereferences
    // the pointers without checks.
    if (!m_services.manager)
        m_services.manager = &SFTPConnectionManager::shared();
    if (!m_services.progress)
        m_services.progress = &ProgressCenter::shared();
    if (!m_services.queue)
        m_services.queue = &FileOperationQueue::shared();
}

void SFTPFolderSyncModel::chooseLocalFolder(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return;
    // Choosing the same folder again sends no signal but still compares afresh.
    if (folder != m_localFolder) {
        m_localFolder = folder;
        Q_EMIT localFolderChanged();
    }
    startCompare();
}

void SFTPFolderSyncModel::startCompare()
{
    if (m_localFolder.isEmpty())
        return;
    setComparing(true);
    setErrorText(std::nullopt);
    setCompareStatus(QStringLiteral("Scanning folders…"));
    const LatestRequest::Ticket ticket = m_compare.begin();
    // The returned task is dropped; the coroutine carries on by itself and its shared_ptr keeps
    // the model alive until it ends.
    SFTPFolderSyncTasks::compare(shared_from_this(), m_localFolder, ticket.number, ticket.stop);
}

void SFTPFolderSyncModel::setSelected(const QSet<QString> &selected)
{
    // An equal value returns early, so the signal means a real change; the other setters below
    // follow the same rule.
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
}

void SFTPFolderSyncModel::setVerifyWithHash(bool verify)
{
    if (verify == m_verifyWithHash)
        return;
    m_verifyWithHash = verify;
    Q_EMIT verifyWithHashChanged();
}

void SFTPFolderSyncModel::setConflictChoice(const QString &choice)
{
    if (choice == m_conflictChoice)
        return;
    m_conflictChoice = choice;
    Q_EMIT conflictChoiceChanged();
}

FileConflictPolicy SFTPFolderSyncModel::conflictRule() const
{
    if (m_conflictChoice == QLatin1String("keepBoth"))
        return FileConflictPolicy::keepBoth;
    if (m_conflictChoice == QLatin1String("skip"))
        return FileConflictPolicy::skip;
    // Any other text, the empty one included, means replace.
    return FileConflictPolicy::replace;
}

bool SFTPFolderSyncModel::isSyncable(const SFTPFolderSyncEntry &entry, bool download) const
{
    // The source side must have the path: a selected file that exists only on the server can be
    // downloaded but not uploaded.
    return m_selected.contains(entry.relativePath()) && entry.isSelectableByDefault()
        && (download ? entry.remotePath.has_value() : entry.localPath.has_value());
}

QList<SFTPFolderSyncEntry> SFTPFolderSyncModel::syncCandidates(bool download) const
{
    QList<SFTPFolderSyncEntry> candidates;
    // The entries describe the folder they were compared with. After another folder is chosen they
    // yield no candidates until its compare has published, nor if that compare fails.
    if (m_localFolder.isEmpty() || m_entriesFolder != m_localFolder)
        return candidates;
    for (const SFTPFolderSyncEntry &entry : m_entries) {
        if (isSyncable(entry, download))
            candidates.append(entry);
    }
    return candidates;
}

bool SFTPFolderSyncModel::canSync(bool download) const
{
    return !m_isSyncing && !m_isComparing && !syncCandidates(download).isEmpty();
}

QString SFTPFolderSyncModel::syncTitle(int count, bool download)
{
    return download ? tr("Sync %n file(s) to this computer", nullptr, count)
                    : tr("Sync %n file(s) to SFTP", nullptr, count);
}

void SFTPFolderSyncModel::startSync(bool download)
{
    if (m_localFolder.isEmpty())
        return;
    SFTPFolderSyncRequest request;
    request.entries = syncCandidates(download);
    if (request.entries.isEmpty())
        return;
    request.download = download;
    request.policy = conflictRule();
    request.localFolder = m_localFolder;
    request.remoteFolder = m_remoteFolder;
    // Goes through all entries, not just the selected ones, so the request knows the folders that
    // exist on each side.
    for (const SFTPFolderSyncEntry &entry : std::as_const(m_entries)) {
        // The NFC form is the key and each side's own spelling the value, so one lookup key serves
        // both sides even where their names are encoded differently.
        const QString key = entry.relativePath().normalized(QString::NormalizationForm_C);
        // In a type conflict isDirectory describes the local item. True therefore means a local
        // folder facing a remote file, false a local file facing a remote folder, which is why the
        // two tests read it oppositely.
        const bool localFolder = entry.state == SFTPFolderSyncState::folder
            || (entry.isDirectory && entry.state != SFTPFolderSyncState::remoteOnly);
        const bool remoteFolder = entry.state == SFTPFolderSyncState::folder
            || (entry.state == SFTPFolderSyncState::remoteOnly && entry.isDirectory)
            || (entry.state == SFTPFolderSyncState::typeConflict && !entry.isDirectory);
        if (localFolder && entry.localPath)
            request.localFolders.insert(key, *entry.localPath);
        if (remoteFolder && entry.remotePath)
            request.remoteFolders.insert(key, *entry.remotePath);
    }
    // Set before queuing, so the time spent waiting counts as syncing and canSync answers false.
    setSyncing(true);
    // Shared because a std::function may be copied: the guard must act once, after the last copy
    // is gone. The request is captured by value, so later selection changes do not reach a queued
    // run.
    auto guard = std::make_shared<QueuedRunGuard>();
    guard->model = weak_from_this();
    guard->clear = [weak = weak_from_this()] {
        if (const auto held = weak.lock())
            held->setSyncing(false);
    };
    m_services.queue->enqueue(syncTitle(int(request.entries.size()), download), true,
        [self = shared_from_this(), request, guard](FileOperationCompletion done) {
            guard->started = true;
            SFTPFolderSyncTasks::runSync(self, request, std::move(done));
        });
}

void SFTPFolderSyncModel::setComparing(bool comparing)
{
    if (comparing == m_isComparing)
        return;
    m_isComparing = comparing;
    Q_EMIT isComparingChanged();
}

void SFTPFolderSyncModel::setSyncing(bool syncing)
{
    if (syncing == m_isSyncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

void SFTPFolderSyncModel::setErrorText(const std::optional<QString> &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void SFTPFolderSyncModel::setCompareStatus(const QString &status)
{
    if (status == m_compareStatus)
        return;
    m_compareStatus = status;
    Q_EMIT compareStatusChanged();
}

void SFTPFolderSyncModel::publish(QList<SFTPFolderSyncEntry> entries, const QUrl &folder)
{
    m_entries = std::move(entries);
    // The folder that was compared, passed along by the compare; syncCandidates checks it against
    // the chosen one.
    m_entriesFolder = folder;
    // Built anew from the defaults, so choices made before this compare are not carried over.
    QSet<QString> selected;
    for (const SFTPFolderSyncEntry &entry : std::as_const(m_entries)) {
        if (entry.isSelectableByDefault())
            selected.insert(entry.relativePath());
    }
    m_selected = std::move(selected);
    // Both members are set before either signal, so a listener never sees new entries with the old
    // selection.
    Q_EMIT entriesChanged();
    Q_EMIT selectedChanged();
}
