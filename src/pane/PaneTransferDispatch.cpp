// The transfer dispatcher of a pane: source filters, the conflict prompt and the safety check.
#include "pane/PaneViewModel.h"

#include "locations/LocationBackend.h"
#include "operations/OperationScope.h"
#include "platform/DetachedTask.h"
#include "platform/ParallelWork.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Resolved of symbolic links where it exists, always without "." and ".." or a trailing "/".
QString prepared(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isInsideOrSame(const QString &folder, const QString &destination)
{
    return destination == folder || destination.startsWith(folder + QLatin1Char('/'));
}

// Prepared paths of folders, each folder resolved once: thousands of items from one folder cost
// one resolution of it, not one of each item's whole path.
class PreparedFolders {
public:
    QString folder(const QString &path)
    {
        auto found = m_prepared.constFind(path);
        if (found == m_prepared.cend())
            found = m_prepared.insert(path, prepared(path));
        return *found;
    }
    // An entry that is no link resolves as its folder does, followed by its name. `path` is clean.
    QString entry(const QString &path)
    {
        return PathNames::child(folder(PathNames::parent(path)), PathNames::lastComponent(path));
    }

private:
    QHash<QString, QString> m_prepared;
};

// The tests take each source as a clean path: without "." and ".." or a trailing "/".
bool canCopyIntoDestination(const QString &path, bool isFolder, const QString &destination, PreparedFolders &folders)
{
    if (!isFolder)
        return true;
    return !isInsideOrSame(folders.entry(path), destination);
}

// An item that already lies in the destination is no move at all: never its own replace target.
bool canMoveIntoDestination(const QString &path, bool isFolder, const QString &destination, PreparedFolders &folders)
{
    if (folders.folder(PathNames::parent(path)) == destination)
        return false;
    if (!isFolder)
        return true;
    return !isInsideOrSame(path, destination);
}

// The destination is resolved of links, so it never passes through a link: the item's folder
// resolved and its own name decide for a link as for a folder, without a lookup of each item.
bool canDropIntoDestination(const QString &path, const QString &destination, bool copy, PreparedFolders &folders)
{
    if (isInsideOrSame(folders.entry(path), destination))
        return false;
    return copy || folders.folder(PathNames::parent(path)) != destination;
}

bool canDropCopyIntoDestination(const QString &path, bool, const QString &destination, PreparedFolders &folders)
{
    return canDropIntoDestination(path, destination, true, folders);
}

bool canDropMoveIntoDestination(const QString &path, bool, const QString &destination, PreparedFolders &folders)
{
    return canDropIntoDestination(path, destination, false, folders);
}

using DestinationTest
    = bool (*)(const QString &path, bool isFolder, const QString &destination, PreparedFolders &folders);

// The sources a transfer keeps, and which of them are folders (not links): the safety check of a
// move takes them from here instead of looking every item up again.
struct FilteredSources {
    QList<QUrl> kept;
    QList<QUrl> folders;
};

using TransferStep = std::function<void(const FilteredSources &sources, FileConflictPolicy policy)>;

// Thousands of dropped items are looked up in chunks of this many, several chunks at once.
constexpr qsizetype sourceLookupChunk = 512;

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<FilteredSources()> filterStep(QList<QUrl> sources, QUrl destination, DestinationTest keep)
{
    return [sources, destination, keep] {
        std::vector<char> isFolder(size_t(sources.size()), 0);
        QStringList paths(sources.size());
        QString *pathData = paths.data();
        forEachChunkInParallel(sources.size(), sourceLookupChunk, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                pathData[i] = QDir::cleanPath(sources.at(i).toLocalFile());
                isFolder[size_t(i)] = isFolderNotLinkAt(pathData[i]) ? 1 : 0;
            }
        });
        const QString target = prepared(destination.toLocalFile());
        PreparedFolders folders;
        FilteredSources filtered;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (!keep(paths.at(i), isFolder[size_t(i)], target, folders))
                continue;
            filtered.kept << sources.at(i);
            if (isFolder[size_t(i)])
                filtered.folders << sources.at(i);
        }
        return filtered;
    };
}

std::function<void(FileConflictPolicy)> withItems(FilteredSources sources, TransferStep step)
{
    return [sources, step](FileConflictPolicy policy) { step(sources, policy); };
}

struct SafetyScan {
    int folderCount = 0;
    OperationScope scope;
};

std::function<SafetyScan()> scanStep(QList<QUrl> sources, std::optional<QList<QUrl>> knownFolders)
{
    return [sources, knownFolders] {
        QList<QUrl> folders;
        if (knownFolders) {
            folders = *knownFolders;
        } else {
            for (const QUrl &source : sources) {
                if (isFolderNotLink(source))
                    folders << source;
            }
        }
        return SafetyScan { int(folders.size()), folders.isEmpty() ? OperationScope {} : scanOperationScope(folders) };
    };
}

} // namespace

// Counts a check while it runs, for as long as the pane lives.
struct TransferCheckInFlight {
    explicit TransferCheckInFlight(QPointer<PaneViewModel> checking)
        : pane(std::move(checking))
    {
        if (pane)
            ++pane->m_transferChecks;
    }
    ~TransferCheckInFlight()
    {
        if (pane)
            --pane->m_transferChecks;
    }
    QPointer<PaneViewModel> pane;
};

namespace {

QStringList namesOf(const QList<QUrl> &sources)
{
    QStringList names;
    names.reserve(sources.size());
    for (const QUrl &source : sources)
        names << PathNames::lastComponent(source.path());
    return names;
}

// The taken names of the kept sources, in their order: the names of those left out do not count.
QStringList takenAmong(const QList<QUrl> &kept, const QStringList &takenOfAll)
{
    if (takenOfAll.isEmpty())
        return {};
    const QSet<QString> taken(takenOfAll.cbegin(), takenOfAll.cend());
    QStringList takenOfKept;
    for (const QString &name : namesOf(kept)) {
        if (taken.contains(name))
            takenOfKept << name;
    }
    return takenOfKept;
}

// The local entry points: the items that cannot go to `destination` are dropped (the tests
// resolve links, so they run off the GUI thread); with none left the pane shows `refusal`, if
// any, else the names taken there are asked about before `step` runs. The names are looked up at
// the destination while the sources are, so thousands of dropped items wait for one pass, not two.
QCoro::Task<> transferAfterChecks(QPointer<PaneViewModel> pane, QList<QUrl> sources, QUrl destination,
    DestinationTest keep, std::optional<QString> refusal, TransferStep step)
{
    const TransferCheckInFlight inFlight(pane);
    QCoro::Task<QStringList> takenLookup = pane->backendFor(destination)->takenNames(destination, namesOf(sources));
    const FilteredSources filtered = co_await awaitDetached(filterStep(sources, destination, keep));
    const QStringList takenOfAll = co_await std::move(takenLookup);
    if (!pane)
        co_return;
    if (filtered.kept.isEmpty()) {
        if (refusal)
            pane->setErrorMessage(*refusal);
        co_return;
    }
    pane->askAboutTakenNames(takenAmong(filtered.kept, takenOfAll), destination, withItems(filtered, std::move(step)));
}

} // namespace

bool PaneViewModel::involvesSFTP(const QList<QUrl> &sources, const QUrl &destination)
{
    if (SFTPConnectionManager::isSFTPURL(destination))
        return true;
    return std::any_of(
        sources.begin(), sources.end(), [](const QUrl &url) { return SFTPConnectionManager::isSFTPURL(url); });
}

void PaneViewModel::transferItems(const QList<QUrl> &sources, const QUrl &destination, bool isMove,
    FileConflictPolicy policy, std::function<void()> start, std::function<void(bool)> completion,
    const std::optional<QList<QUrl>> &folders)
{
    if (involvesSFTP(sources, destination)) {
        // The SFTP job gives every item a free name: the policy does not apply.
        enqueueSFTPTransfer(sources, destination, isMove, std::move(start), std::move(completion));
        return;
    }
    if (!isMove) {
        enqueueLocalTransfer(sources, destination, false, policy, std::move(completion), std::move(start));
        return;
    }
    QPointer<PaneViewModel> pane(this);
    runOperationSafetyCheck(
        FileOperationSafetyKind::move, sources, destination,
        [pane, sources, destination, policy, start, completion] {
            if (pane)
                pane->enqueueLocalTransfer(sources, destination, true, policy, completion, start);
        },
        folders);
}

void PaneViewModel::checkConflicts(
    const QList<QUrl> &sources, const QUrl &destination, std::function<void(FileConflictPolicy)> then)
{
    // The SFTP job gives every item a free name: there is nothing to ask.
    if (involvesSFTP(sources, destination)) {
        then(FileConflictPolicy::keepBoth);
        return;
    }
    lookUpTakenNames(this, backendFor(destination), destination, namesOf(sources), std::move(then));
}

// The names are looked up all at once, off the GUI thread.
QCoro::Task<> PaneViewModel::lookUpTakenNames(QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend,
    QUrl destination, QStringList names, std::function<void(FileConflictPolicy)> then)
{
    const TransferCheckInFlight inFlight(pane);
    const QStringList taken = co_await backend->takenNames(destination, names);
    if (pane)
        pane->askAboutTakenNames(taken, destination, std::move(then));
}

void PaneViewModel::askAboutTakenNames(
    const QStringList &taken, const QUrl &destination, std::function<void(FileConflictPolicy)> then)
{
    if (taken.isEmpty()) {
        then(FileConflictPolicy::keepBoth);
        return;
    }
    m_pendingConflictAction = std::move(then);
    setConflictPrompt(FileConflictPrompt { QUuid::createUuid(), taken, destination });
}

void PaneViewModel::resolveConflict(FileConflictPolicy policy)
{
    const auto action = std::exchange(m_pendingConflictAction, {});
    setConflictPrompt(std::nullopt);
    if (action)
        action(policy);
}

void PaneViewModel::dismissConflictPrompt()
{
    m_pendingConflictAction = {};
    setConflictPrompt(std::nullopt);
}

void PaneViewModel::runOperationSafetyCheck(FileOperationSafetyKind kind, const QList<QUrl> &sources,
    const std::optional<QUrl> &destination, std::function<void()> proceed, const std::optional<QList<QUrl>> &folders)
{
    const quint64 token = ++m_operationSafetyToken;
    m_pendingOperationSafetyAction = {};
    setOperationSafetyPrompt(std::nullopt);
    if (folders && folders->isEmpty()) {
        proceed();
        return;
    }
    scanThenDecide(this, token, sources, kind, destination, std::move(proceed), folders);
}

// Which sources are folders, when not known, is looked up off the GUI thread too.
QCoro::Task<> PaneViewModel::scanThenDecide(QPointer<PaneViewModel> pane, quint64 token, QList<QUrl> sources,
    FileOperationSafetyKind kind, std::optional<QUrl> destination, std::function<void()> proceed,
    std::optional<QList<QUrl>> folders)
{
    const SafetyScan scan = co_await awaitDetached(scanStep(sources, folders));
    if (!pane || pane->m_operationSafetyToken != token)
        co_return;
    if (!scan.scope.needsPrompt()) {
        proceed();
        co_return;
    }
    pane->m_pendingOperationSafetyAction = std::move(proceed);
    pane->setOperationSafetyPrompt(FileOperationSafetyPrompt {
        QUuid::createUuid(), kind, scan.folderCount, scan.scope.itemCount, scan.scope.totalBytes, destination });
}

void PaneViewModel::confirmOperationSafetyPrompt()
{
    ++m_operationSafetyToken;
    const auto action = std::exchange(m_pendingOperationSafetyAction, {});
    setOperationSafetyPrompt(std::nullopt);
    if (action)
        action();
}

void PaneViewModel::dismissOperationSafetyPrompt()
{
    ++m_operationSafetyToken;
    m_pendingOperationSafetyAction = {};
    setOperationSafetyPrompt(std::nullopt);
}

void PaneViewModel::copySelectionTo(const QUrl &destination, std::function<void(bool)> completion)
{
    const QList<QUrl> sources = urlsOf(selectedItems());
    if (sources.isEmpty() || refusedAtReadOnly({ destination }))
        return;
    if (involvesSFTP(sources, destination)) {
        transferItems(sources, destination, false, FileConflictPolicy::keepBoth, {}, std::move(completion));
        return;
    }
    QPointer<PaneViewModel> pane(this);
    transferAfterChecks(pane, sources, destination, canCopyIntoDestination,
        tr("Choose a folder outside the selected folder."),
        [pane, destination, completion](const FilteredSources &filtered, FileConflictPolicy policy) {
            if (pane)
                pane->transferItems(filtered.kept, destination, false, policy, {}, completion);
        });
}

void PaneViewModel::moveSelectionTo(const QUrl &destination)
{
    moveFiltered(destination, {});
}

void PaneViewModel::moveItemsTo(const QUrl &destination, std::function<void(bool)> completion)
{
    moveFiltered(destination, std::move(completion));
}

void PaneViewModel::moveFiltered(const QUrl &destination, std::function<void(bool)> completion)
{
    const QList<QUrl> sources = urlsOf(selectedItems());
    if (sources.isEmpty() || refusedAtReadOnly(sources + QList<QUrl> { destination }))
        return;
    if (involvesSFTP(sources, destination)) {
        setSelection({});
        transferItems(sources, destination, true, FileConflictPolicy::keepBoth, {}, std::move(completion));
        return;
    }
    QPointer<PaneViewModel> pane(this);
    transferAfterChecks(pane, sources, destination, canMoveIntoDestination,
        tr("Choose a folder outside the selected folder and different from the current location."),
        [pane, destination, completion](const FilteredSources &filtered, FileConflictPolicy policy) {
            if (!pane)
                return;
            pane->setSelection({});
            pane->transferItems(filtered.kept, destination, true, policy, {}, completion, filtered.folders);
        });
}

void PaneViewModel::dropItems(const QList<QUrl> &urls, const QUrl &destination, bool dropCopies)
{
    if (urls.isEmpty() || refusedAtReadOnly({ destination }))
        return;
    // Items dragged out of a place that allows no change are copied, as on the Linux desktops.
    const bool copy = dropCopies || LocationBackend::anyReadOnly(urls);
    if (involvesSFTP(urls, destination)) {
        transferItems(urls, destination, !copy, FileConflictPolicy::keepBoth);
        return;
    }
    // A drop onto where the items already are does nothing, without a word.
    QPointer<PaneViewModel> pane(this);
    transferAfterChecks(pane, urls, destination, copy ? canDropCopyIntoDestination : canDropMoveIntoDestination,
        std::nullopt, [pane, destination, copy](const FilteredSources &filtered, FileConflictPolicy policy) {
            if (pane)
                pane->transferItems(filtered.kept, destination, !copy, policy, {}, {}, filtered.folders);
        });
}

void PaneViewModel::setConflictPrompt(const std::optional<FileConflictPrompt> &prompt)
{
    m_conflictPrompt = prompt;
    Q_EMIT conflictPromptChanged();
}

void PaneViewModel::setOperationSafetyPrompt(const std::optional<FileOperationSafetyPrompt> &prompt)
{
    m_operationSafetyPrompt = prompt;
    Q_EMIT operationSafetyPromptChanged();
}
