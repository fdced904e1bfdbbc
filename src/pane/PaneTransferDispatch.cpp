// The transfer dispatcher of a pane: source filters, the conflict prompt and the safety check.
#include "pane/PaneViewModel.h"

#include "operations/OperationScope.h"
#include "operations/UniqueNames.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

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

bool isLink(const QString &path)
{
    struct stat info {};
    return ::lstat(NativeNames::encode(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool canCopyIntoDestination(const QUrl &source, const QString &destination)
{
    const QString path = source.toLocalFile();
    if (!isFolderNotLink(source))
        return true;
    return !isInsideOrSame(prepared(path), destination);
}

// An item that already lies in the destination is no move at all: never its own replace target.
bool canMoveIntoDestination(const QUrl &source, const QString &destination)
{
    const QString path = QDir::cleanPath(source.toLocalFile());
    if (prepared(PathNames::parent(path)) == destination)
        return false;
    if (!isFolderNotLink(source))
        return true;
    return !isInsideOrSame(path, destination);
}

bool canDropIntoDestination(const QUrl &source, const QString &destination, bool copy)
{
    const QString path = QDir::cleanPath(source.toLocalFile());
    const QString resolved = isLink(path) ? path : prepared(path);
    if (isInsideOrSame(resolved, destination))
        return false;
    return copy || prepared(PathNames::parent(path)) != destination;
}

QList<QUrl> filtered(const QList<QUrl> &sources, const std::function<bool(const QUrl &)> &keep)
{
    QList<QUrl> kept;
    for (const QUrl &source : sources) {
        if (keep(source))
            kept << source;
    }
    return kept;
}

std::function<OperationScope()> scanStep(QList<QUrl> folders)
{
    return [folders] { return scanOperationScope(folders); };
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
    FileConflictPolicy policy, std::function<void()> start, std::function<void(bool)> completion)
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
    runOperationSafetyCheck(FileOperationSafetyKind::move, sources, destination,
        [pane, sources, destination, policy, start, completion] {
            if (pane)
                pane->enqueueLocalTransfer(sources, destination, true, policy, completion, start);
        });
}

void PaneViewModel::checkConflicts(
    const QList<QUrl> &sources, const QUrl &destination, std::function<void(FileConflictPolicy)> then)
{
    QStringList names;
    for (const QUrl &source : sources) {
        const QString name = PathNames::lastComponent(source.path());
        if (fileOrLinkExists(QUrl::fromLocalFile(destination.toLocalFile() + QLatin1Char('/') + name)))
            names << name;
    }
    if (names.isEmpty()) {
        then(FileConflictPolicy::keepBoth);
        return;
    }
    m_pendingConflictAction = std::move(then);
    setConflictPrompt(FileConflictPrompt { QUuid::createUuid(), names, destination });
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
    const std::optional<QUrl> &destination, std::function<void()> proceed)
{
    const quint64 token = ++m_operationSafetyToken;
    m_pendingOperationSafetyAction = {};
    setOperationSafetyPrompt(std::nullopt);
    const QList<QUrl> folders = filtered(sources, isFolderNotLink);
    if (folders.isEmpty()) {
        proceed();
        return;
    }
    scanThenDecide(this, token, folders, kind, destination, std::move(proceed));
}

QCoro::Task<> PaneViewModel::scanThenDecide(QPointer<PaneViewModel> pane, quint64 token, QList<QUrl> folders,
    FileOperationSafetyKind kind, std::optional<QUrl> destination, std::function<void()> proceed)
{
    const OperationScope scope = co_await awaitDetached(scanStep(folders));
    if (!pane || pane->m_operationSafetyToken != token)
        co_return;
    if (!scope.needsPrompt()) {
        proceed();
        co_return;
    }
    pane->m_pendingOperationSafetyAction = std::move(proceed);
    pane->setOperationSafetyPrompt(FileOperationSafetyPrompt {
        QUuid::createUuid(), kind, int(folders.size()), scope.itemCount, scope.totalBytes, destination });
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
    if (sources.isEmpty())
        return;
    if (involvesSFTP(sources, destination)) {
        transferItems(sources, destination, false, FileConflictPolicy::keepBoth, {}, std::move(completion));
        return;
    }
    const QString target = prepared(destination.toLocalFile());
    const QList<QUrl> kept = filtered(sources, [&](const QUrl &url) { return canCopyIntoDestination(url, target); });
    if (kept.isEmpty()) {
        setErrorMessage(tr("Choose a folder outside the selected folder."));
        return;
    }
    QPointer<PaneViewModel> pane(this);
    checkConflicts(kept, destination, [pane, kept, destination, completion](FileConflictPolicy policy) {
        if (pane)
            pane->transferItems(kept, destination, false, policy, {}, completion);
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
    if (sources.isEmpty())
        return;
    if (involvesSFTP(sources, destination)) {
        setSelection({});
        transferItems(sources, destination, true, FileConflictPolicy::keepBoth, {}, std::move(completion));
        return;
    }
    const QString target = prepared(destination.toLocalFile());
    const QList<QUrl> kept = filtered(sources, [&](const QUrl &url) { return canMoveIntoDestination(url, target); });
    if (kept.isEmpty()) {
        setErrorMessage(tr("Choose a folder outside the selected folder and different from the current location."));
        return;
    }
    QPointer<PaneViewModel> pane(this);
    checkConflicts(kept, destination, [pane, kept, destination, completion](FileConflictPolicy policy) {
        if (!pane)
            return;
        pane->setSelection({});
        pane->transferItems(kept, destination, true, policy, {}, completion);
    });
}

void PaneViewModel::dropItems(const QList<QUrl> &urls, const QUrl &destination, bool copy)
{
    if (urls.isEmpty())
        return;
    if (involvesSFTP(urls, destination)) {
        transferItems(urls, destination, !copy, FileConflictPolicy::keepBoth);
        return;
    }
    const QString target = prepared(destination.toLocalFile());
    const QList<QUrl> kept
        = filtered(urls, [&](const QUrl &url) { return canDropIntoDestination(url, target, copy); });
    if (kept.isEmpty())
        return; // a drop onto where the items already are does nothing
    QPointer<PaneViewModel> pane(this);
    checkConflicts(kept, destination, [pane, kept, destination, copy](FileConflictPolicy policy) {
        if (pane)
            pane->transferItems(kept, destination, !copy, policy);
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
