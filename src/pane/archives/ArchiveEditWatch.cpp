#include "pane/archives/ArchiveEditWatch.h"

#include "pane/PaneViewModel.h"
#include "pane/archives/ArchiveWriteBack.h"
#include "platform/AppError.h"
#include "platform/DesktopApplications.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <utility>

#include <QCoroTimer>

#include <sys/stat.h>

namespace {

// What tells that a file changed: an editor that writes a new file and renames it over the old
// one changes the inode, one that rewrites in place the size or the time.
struct FileState {
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    quint64 inode = 0;
    bool operator==(const FileState &) const = default;
};

std::optional<FileState> readState(const QString &path)
{
    struct stat info { };
    if (::stat(NativeNames::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return FileState { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        quint64(info.st_ino) };
}

std::function<std::optional<FileState>()> stateWork(const QString &path)
{
    return [path] { return readState(path); };
}

// The token of the watch that owns each file; a watch whose token was replaced ends.
QHash<QString, QUuid> &watchTokens()
{
    static QHash<QString, QUuid> tokens;
    return tokens;
}

// The workspaces of server archives whose pane was told that edits stay in the local copy.
QSet<QString> &toldLocalOnly()
{
    static QSet<QString> workspaces;
    return workspaces;
}

bool isCurrent(const QString &path, const QUuid &token)
{
    return watchTokens().value(path) == token;
}

QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// The stat runs on the thread pool: the GUI thread never waits on the disk.
QCoro::Task<std::optional<FileState>> stateOf(const QString &path)
{
    co_return co_await awaitDetached(stateWork(path));
}

QCoro::Task<> runWatch(QPointer<PaneViewModel> pane, QString path, ArchiveEditSession session)
{
    const std::optional<FileState> initial = co_await stateOf(path);
    if (!initial) {
        watchTokens().remove(path);
        if (pane)
            pane->setErrorMessage(PaneViewModel::tr("The archive file could not be monitored for editing."));
        co_return;
    }
    FileState baseline = *initial;
    const QUuid token = QUuid::createUuid();
    watchTokens().insert(path, token);
    const QString archiveName = session.serverURL.isEmpty() ? PathNames::lastComponent(session.archiveURL.toLocalFile())
                                                            : PathNames::lastComponent(session.serverURL.path());
    bool failedBefore = false;
    for (;;) {
        co_await sleepFor(ArchiveEditWatch::pollInterval);
        if (!isCurrent(path, token))
            co_return;
        std::optional<FileState> state = co_await stateOf(path);
        if (!state || *state == baseline)
            continue;
        co_await sleepFor(ArchiveEditWatch::settleDelay);
        if (!isCurrent(path, token))
            co_return;
        state = co_await stateOf(path);
        if (!state || *state == baseline)
            continue;
        const FileState sent = *state;
        std::optional<QString> failure;
        try {
            co_await ArchiveWriteBack::shared().writeBack(session);
        } catch (const AppError &error) {
            failure = error.message();
        }
        if (failure) {
            failedBefore = true;
            if (pane)
                pane->setErrorMessage(
                    PaneViewModel::tr("Could not save changes back to %1: %2").arg(archiveName, *failure));
            co_await sleepFor(ArchiveEditWatch::retryPause);
            continue;
        }
        // An edit made while the archive was rebuilt is seen at the next poll.
        if (co_await stateOf(path) == sent)
            baseline = sent;
        const bool recovered = std::exchange(failedBefore, false);
        if (!pane)
            continue;
        if (session.serverURL.isEmpty()) {
            pane->setErrorMessage(std::nullopt);
        } else if (recovered || !toldLocalOnly().contains(session.workspaceURL.toLocalFile())) {
            // Saved, but not where the archive came from: said once, and again after a failure.
            toldLocalOnly().insert(session.workspaceURL.toLocalFile());
            pane->setErrorMessage(PaneViewModel::tr(
                "Changes to %1 are saved in its local copy only; the file on the server is unchanged.")
                                      .arg(archiveName));
        }
    }
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<void()> launchWork(const QString &path, const std::optional<QString> &appID)
{
    return [path, appID] {
        if (appID)
            DesktopApplications::openWith(path, *appID);
        else
            DesktopApplications::openWithDefault(path);
    };
}

QCoro::Task<> openThenWatch(
    QPointer<PaneViewModel> pane, FileItem item, std::optional<QString> appID, ArchiveEditSession session)
{
    try {
        co_await awaitDetached(launchWork(item.location(), appID));
    } catch (const AppError &error) {
        if (pane)
            pane->setErrorMessage(error.message());
        co_return;
    }
    if (pane)
        ArchiveEditWatch::watchFile(*pane, item.url(), session);
}

} // namespace

void ArchiveEditWatch::openWorkspaceItem(
    PaneViewModel &pane, const FileItem &item, const std::optional<QString> &appID, const ArchiveEditSession &session)
{
    openThenWatch(&pane, item, appID, session);
}

bool ArchiveEditWatch::isWatching(const QUrl &file)
{
    return watchTokens().contains(file.toLocalFile());
}

void ArchiveEditWatch::watchFile(PaneViewModel &pane, const QUrl &file, const ArchiveEditSession &session)
{
    runWatch(&pane, file.toLocalFile(), session);
}
