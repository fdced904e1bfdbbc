// Opening and editing remote files: a downloaded copy opens in the user's application and each
// save goes back to the server, never over a change made there meanwhile.

#include "pane/PaneViewModel.h"

#include "core/ProgressCenter.h"
#include "pane/PaneTimeLimits.h"
#include "pane/remote/EditWatch.h"
#include "platform/AppError.h"
#include "platform/DesktopApplications.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

namespace {

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<std::optional<RemoteEditState>()> stateReader(const QUrl &localURL)
{
    return [localURL] { return RemoteEditState::read(localURL); };
}

std::function<void()> copyOpener(const QUrl &copy, const std::optional<QString> &appID)
{
    if (appID)
        return [path = copy.toLocalFile(), id = *appID] { DesktopApplications::openWith(path, id); };
    return [path = copy.toLocalFile()] { DesktopApplications::openWithDefault(path); };
}

std::function<QString()> applicationNamer(const QString &appID)
{
    return [appID] { return DesktopApplications::displayName(appID); };
}

RemoteEditState stateOf(const SFTPRemoteItem &item)
{
    // Date and size are what a later check of the server's file is compared with.
    return RemoteEditState { item.modificationDate, item.size };
}

QUrl parentOf(QUrl url)
{
    // path() returns decoded text, so it is set back as decoded; a literal % in a folder name
    // would otherwise be read as the start of an escape.
    url.setPath(PathNames::parent(url.path()), QUrl::DecodedMode);
    return url;
}

// A report of a watch whose pane is gone: a failed activity, so that it is seen somewhere.
void reportAsActivity(const QString &fileName, const QString &message)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle
        = progress.begin(PaneViewModel::tr("Saving %1 to the server…").arg(fileName), 1, std::nullopt);
    // Finished as soon as it is begun, with 0 done and 1 failed, so the message stands as a failed
    // activity.
    progress.finish(handle, message, 0, 1);
}

} // namespace

void PaneViewModel::openRemoteItem(const FileItem &item, const std::optional<QString> &appID)
{
    if (refusedWhileOperationRuns())
        return;
    downloadAndOpenRemoteItem(this, m_connections, item, appID);
}

// Downloads the item, opens the copy, then hands it to a watch that sends saves back. Pane and
// manager are held weakly because either can go away at any of the waits, so each is tested again
// after them.
QCoro::Task<> PaneViewModel::downloadAndOpenRemoteItem(QPointer<PaneViewModel> pane,
    QPointer<SFTPConnectionManager> connections, FileItem item, std::optional<QString> appID)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle = progress.begin(tr("Downloading %1…").arg(item.name), 1, item.size);
    QUrl copy;
    RemoteEditState remoteBaseline;
    try {
        // The server's state is read before the bytes: a change made during the download then
        // shows as a change at the first save, never goes unnoticed.
        remoteBaseline = stateOf(co_await SFTPConnectionManager::live(connections).remoteItem(item.url()));
        copy = co_await SFTPConnectionManager::live(connections).downloadToTemporaryLocation(item.url());
    } catch (...) {
        progress.finish(handle, tr("Download failed"), 0, 1);
        if (pane)
            pane->setErrorMessage(errorDescription(std::current_exception()));
        co_return;
    }
    progress.finish(handle, tr("Downloaded %1").arg(item.name), 1, 0);

    // Carried out of the handler as text because co_await is not allowed inside a catch block, and
    // the application's name below has to be awaited.
    std::optional<QString> startFailure;
    try {
        co_await awaitDetached(copyOpener(copy, appID));
    } catch (const AppError &error) {
        startFailure = error.message();
    }
    if (startFailure) {
        if (!appID) {
            if (pane)
                pane->setErrorMessage(tr("Could not open %1 in its default application.").arg(item.name));
            co_return;
        }
        const QString application = co_await awaitDetached(applicationNamer(*appID));
        if (pane)
            pane->setErrorMessage(tr("Could not open %1 with %2: %3").arg(item.name, application, *startFailure));
        co_return;
    }
    // This is the local copy's state, kept apart from remoteBaseline: the first tells whether the
    // user saved, the second whether the server's file changed.
    const std::optional<RemoteEditState> state = co_await awaitDetached(stateReader(copy));
    if (!pane)
        co_return;
    // A manager gone meanwhile leaves the copy's saves nowhere to go.
    if (!state || !connections) {
        pane->setErrorMessage(tr("The downloaded file could not be monitored for remote editing."));
        co_return;
    }
    pane->watchRemoteEditCopy(copy, item.url(), *state, remoteBaseline);
}

// Starts the watch of one local copy and records it under the copy's URL, which has one current
// watch at a time.
void PaneViewModel::watchRemoteEditCopy(
    const QUrl &localURL, const QUrl &remoteURL, const RemoteEditState &baseline, const RemoteEditState &remoteBaseline)
{
    // The older watch may finish during this call or later. If during it, it removes its own
    // entries before the new ones go in; if later, its token no longer matches and the new entries
    // stay.
    if (const std::shared_ptr<EditWatch> older = m_remoteEditTasks.value(localURL))
        older->cancel();
    const QUuid token = QUuid::createUuid();
    auto watch = std::make_shared<EditWatch>(*m_connections);
    watch->baseline = baseline;
    m_remoteEditTokens.insert(localURL, token);
    // The pane's table and the running coroutine share ownership, so dropping the entry does not
    // destroy a watch still in use.
    m_remoteEditTasks.insert(localURL, watch);
    runRemoteEditWatch(this, watch, localURL, token, remoteURL, remoteBaseline);
}

// Each round polls the copy, lets a change settle, checks the server's file and uploads. The local
// baseline moves only after a successful save, so a failed one is tried again in a later round.
// Leaving the loop in whatever way ends in endRemoteEditWatch if the pane still exists.
QCoro::Task<> PaneViewModel::runRemoteEditWatch(QPointer<PaneViewModel> pane, std::shared_ptr<EditWatch> watch,
    QUrl localURL, QUuid token, QUrl remoteURL, RemoteEditState remoteBaseline)
{
    using namespace PaneTimeLimits;
    int unreadablePolls = 0;
    // Without its pane a watch has nowhere to show a failure but the progress centre, once.
    bool reportedWithoutPane = false;
    while (!watch->isCancelled()) {
        if (!co_await watch->sleep(editPollInterval))
            break;
        std::optional<RemoteEditState> state = co_await awaitDetached(stateReader(localURL));
        if (!state) {
            // Gives up on the last allowed failure in a row: with a limit of 3, the first two
            // raise the counter to 2 and the third ends the watch.
            if (unreadablePolls >= remoteEditUnreadablePolls - 1)
                break;
            ++unreadablePolls;
            continue;
        }
        // One readable poll starts the count again, so brief gaps while an application replaces
        // the file do not add up.
        unreadablePolls = 0;
        if (*state == watch->baseline)
            continue;
        // An application often saves in several writes: wait for the file to settle.
        if (!co_await watch->sleep(editSettleDelay))
            break;
        state = co_await awaitDetached(stateReader(localURL));
        // The file may have vanished or returned to its old state during the delay; the next poll
        // then starts over.
        if (!state || *state == watch->baseline)
            continue;
        // Remembers what the upload is meant to carry, for comparison with the copy once the
        // upload is over.
        const RemoteEditState sent = *state;
        const QString fileName = PathNames::lastComponent(remoteURL.path());
        std::exception_ptr failure;
        try {
            // Asked before each save, so that a change made on the server since the last exchange
            // is noticed before anything is replaced.
            const RemoteEditState onServer = stateOf(co_await watch->connections().remoteItem(remoteURL));
            QUrl target = remoteURL;
            bool replacing = true;
            if (onServer != remoteBaseline) {
                std::optional<RemoteEditConflictChoice> choice;
                if (pane) {
                    const RemoteEditConflictPrompt prompt { QUuid::createUuid(), fileName, localURL, remoteURL };
                    // Questions from several watches queue up and only the first is on show, so
                    // the signal is needed just when this one becomes the first.
                    pane->m_remoteEditConflicts.append(prompt);
                    if (pane->m_remoteEditConflicts.size() == 1)
                        Q_EMIT pane->remoteEditConflictPromptChanged();
                    // Waits without a time limit. The loop stands still meanwhile, and further
                    // saves of the copy are picked up after the answer.
                    choice = co_await watch->waitForAnswer();
                }
                // No pane to ask, or it went away unanswered: the copy keeps the edit.
                if (!choice && !pane && !watch->isCancelled())
                    reportAsActivity(
                        fileName, tr("%1 changed on the server; the edited copy was not uploaded.").arg(fileName));
                // Ends the whole watch, not just this save: after keepLocal, later saves of the
                // copy are no longer sent.
                if (!choice || *choice == RemoteEditConflictChoice::keepLocal)
                    break;
                if (*choice == RemoteEditConflictChoice::uploadBeside) {
                    // The name is chosen to be unused in the same folder, which is why a plain
                    // upload follows instead of a replacement.
                    target = co_await watch->connections().uniqueChildURL(parentOf(remoteURL), fileName);
                    replacing = false;
                }
            }
            if (replacing)
                co_await watch->connections().replaceFile(localURL, target);
            else
                co_await watch->connections().uploadItem(localURL, target);
            remoteURL = target; // after an upload beside the server's file, later saves go there
            // The upload itself changed the server's file. Without reading its state again, the
            // next save would take that change for someone else's and raise a conflict.
            remoteBaseline = stateOf(co_await watch->connections().remoteItem(remoteURL));
            // Saved again during the upload: the baseline stays, so the next poll sends it again.
            if (co_await awaitDetached(stateReader(localURL)) == sent)
                watch->baseline = sent;
            // A successful save makes the next failure without a pane worth reporting again.
            reportedWithoutPane = false;
            if (pane) {
                pane->setErrorMessage(std::nullopt);
                pane->reload({});
            }
        } catch (...) {
            // Kept for after the handler, since the pause before the next try has to be awaited
            // and that cannot be done in a catch block.
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // Cancelling can itself surface as an error, for instance when the manager is gone; that
        // is no failed save to report.
        if (watch->isCancelled())
            break;
        const QString message = tr("Remote save failed for %1: %2")
                                    .arg(PathNames::lastComponent(remoteURL.path()), errorDescription(failure));
        if (pane) {
            pane->setErrorMessage(message);
        } else if (!reportedWithoutPane) {
            reportAsActivity(fileName, message);
            reportedWithoutPane = true;
        }
        // The result is not needed, as the loop condition tests for cancellation. The baseline is
        // unchanged, so the next poll finds the same edit and sends it again.
        co_await watch->sleep(editRetryPause);
    }
    if (pane)
        pane->endRemoteEditWatch(localURL, token);
}

void PaneViewModel::endRemoteEditWatch(const QUrl &localURL, const QUuid &token)
{
    // A missing entry yields a null token, which matches no watch either, so this also covers the
    // tables emptied by cancelRemoteEditWatches.
    if (m_remoteEditTokens.value(localURL) != token)
        return; // a newer watch owns the copy
    m_remoteEditTasks.remove(localURL);
    m_remoteEditTokens.remove(localURL);
    // A question the watch left open would answer nothing now.
    const std::optional<RemoteEditConflictPrompt> shown = remoteEditConflictPrompt();
    m_remoteEditConflicts.removeIf([&](const RemoteEditConflictPrompt &prompt) { return prompt.localURL == localURL; });
    // Announced only if the question on show changed: with A and B queued, removing B leaves A in
    // place and needs no signal.
    if (remoteEditConflictPrompt() != shown)
        Q_EMIT remoteEditConflictPromptChanged();
}

std::optional<RemoteEditConflictPrompt> PaneViewModel::remoteEditConflictPrompt() const
{
    if (m_remoteEditConflicts.isEmpty())
        return std::nullopt;
    return m_remoteEditConflicts.first();
}

// Answers the question on show, the first in the queue, and moves the next one up.
void PaneViewModel::answerRemoteEditConflict(RemoteEditConflictChoice choice)
{
    if (m_remoteEditConflicts.isEmpty())
        return;
    // Taken off the queue before the watch is woken, because the watch may run on at once and end,
    // which also edits the queue.
    const RemoteEditConflictPrompt prompt = m_remoteEditConflicts.takeFirst();
    if (const std::shared_ptr<EditWatch> watch = m_remoteEditTasks.value(prompt.localURL))
        watch->answer(choice);
    // Sent whether or not another question follows; remoteEditConflictPrompt then gives the next
    // one or none.
    Q_EMIT remoteEditConflictPromptChanged();
}

void PaneViewModel::cancelRemoteEditWatches()
{
    if (m_remoteEditTasks.isEmpty())
        return;
    // A cancelled watch resumes at once: the dictionaries are emptied first, so that it finds
    // nothing of its own to remove.
    const QHash<QUrl, std::shared_ptr<EditWatch>> watches = std::exchange(m_remoteEditTasks, {});
    m_remoteEditTokens.clear();
    if (!m_remoteEditConflicts.isEmpty()) {
        m_remoteEditConflicts.clear();
        Q_EMIT remoteEditConflictPromptChanged();
    }
    QList<std::pair<QUrl, RemoteEditState>> watched;
    for (auto it = watches.cbegin(); it != watches.cend(); ++it) {
        // Each baseline is noted before its watch is cancelled, for the check of what never
        // reached the server.
        watched.append({ it.key(), it.value()->baseline });
        it.value()->cancel();
    }
    reportUnsavedCopies(this, watched);
}

// Compares each copy with the state last known to be on the server and names those that differ in
// one message.
QCoro::Task<> PaneViewModel::reportUnsavedCopies(
    QPointer<PaneViewModel> pane, QList<std::pair<QUrl, RemoteEditState>> watched)
{
    QStringList unsaved;
    for (const auto &[copy, baseline] : std::as_const(watched)) {
        const std::optional<RemoteEditState> state = co_await awaitDetached(stateReader(copy));
        // A copy that can no longer be read is left out, as nothing shows that it held an unsaved
        // edit.
        if (state && *state != baseline)
            unsaved.append(PathNames::lastComponent(copy.path()));
    }
    if (pane && !unsaved.isEmpty()) {
        // The list comes from a hash table, whose order is arbitrary; sorting gives the message a
        // stable one.
        unsaved.sort();
        pane->setErrorMessage(
            tr("These edited files were not saved to the server: %1").arg(unsaved.join(QStringLiteral(", "))));
    }
}
