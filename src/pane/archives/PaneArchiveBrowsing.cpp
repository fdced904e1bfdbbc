// Browsing an archive in a private workspace.
#include "pane/archives/PaneArchives.h"

#include "core/BrowsedArchives.h"
#include "core/ProgressCenter.h"
#include "operations/ArchiveChecks.h"
#include "operations/ArchiveWorkspace.h"
#include "operations/ZipArchive.h"
#include "pane/PaneViewModel.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "remote/SFTPConnectionManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <QCoroTask>

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<std::optional<QString>()> shortageWork(std::optional<qint64> expandedBytes)
{
    // Free space is measured when the closure runs, on the worker, not when it is built.
    return [expandedBytes] { return spaceShortage(expandedBytes, freeBytesAt(AppPaths::privateTempBaseLocation())); };
}

std::function<QUrl()> workspaceWork(const QUrl &archive, bool readOnly)
{
    return [path = archive.toLocalFile(), readOnly] { return prepareArchiveWorkspace(path, readOnly); };
}

// Examines the archive, checks the space, unpacks it and shows the workspace, in that order, so
// nothing is unpacked before its entries and size have been looked at. Each way out finishes the
// progress handle. The pane may go away during any await, so it is tested before each use, while
// the work itself carries on without it.
QCoro::Task<> openArchiveTask(
    QPointer<PaneViewModel> pane, QUrl archive, QString name, std::optional<qint64> size, QUrl serverURL)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle = progress.begin(PaneViewModel::tr("Opening %1…").arg(name), 1, size);
    const ArchiveExamination examination = co_await examineArchiveDetached(archive);
    if (examination.unreadable()) {
        progress.finish(handle, PaneViewModel::tr("Archive could not be opened"), 0, 1);
        if (pane)
            pane->setErrorMessage(PaneViewModel::tr("Could not open %1: %2").arg(name, unreadableArchiveText()));
        co_return;
    }
    if (!examination.unsafeEntries.isEmpty()) {
        progress.finish(handle, PaneViewModel::tr("Archive could not be opened safely"), 0, 1);
        // The message quotes at most the first three entries, however many were found.
        if (pane)
            pane->setErrorMessage(PaneViewModel::tr("Archive browsing was blocked because it contains unsafe paths: ")
                + QStringList(examination.unsafeEntries.mid(0, 3)).join(QStringLiteral(", ")));
        co_return;
    }
    // Holds a message when space is short, and preparation is then skipped. An AppError from
    // preparation lands in the same variable, so both cases end in the one report below.
    std::optional<QString> failure = co_await awaitDetached(shortageWork(examination.expandedBytes));
    QUrl workspace;
    if (!failure) {
        progress.update(handle, 0, 1, PaneViewModel::tr("Preparing archive contents…"));
        const bool isZip = isZipArchive(archive);
        try {
            // Archives other than ZIP are prepared read-only, which matches the edit session below
            // being registered for ZIP alone.
            workspace = co_await awaitDetached(workspaceWork(archive, !isZip));
        } catch (const AppError &error) {
            failure = error.message();
        }
    }
    if (failure) {
        progress.finish(handle, PaneViewModel::tr("Archive could not be opened"), 0, 1);
        if (pane)
            pane->setErrorMessage(PaneViewModel::tr("Could not open %1: %2").arg(name, *failure));
        co_return;
    }
    // Recorded even if the pane has gone meanwhile. A downloaded archive is recorded with its
    // server URL, not with that of the local copy.
    BrowsedArchives::add(workspace, serverURL.isEmpty() ? archive : serverURL);
    // Comes before navigate, so the session is in place by the time the pane turns to the
    // workspace.
    if (pane && isZipArchive(archive))
        pane->registerArchiveEditSession({ archive, workspace, serverURL });
    progress.finish(handle, PaneViewModel::tr("Opened %1").arg(name), 1, 0);
    if (pane)
        pane->navigate(workspace);
}

QCoro::Task<> browseRemoteArchiveTask(QPointer<PaneViewModel> pane, FileItem item, SFTPConnectionManager *connections)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle = progress.begin(PaneViewModel::tr("Downloading %1…").arg(item.name), 1, item.size);
    QUrl copy;
    try {
        copy = co_await connections->downloadToTemporaryLocation(item.url());
    } catch (const AppError &error) {
        progress.finish(handle, PaneViewModel::tr("Download failed"), 0, 1);
        if (pane)
            pane->setErrorMessage(error.message());
        co_return;
    }
    // The download's progress entry is closed here because openArchiveTask begins its own for the
    // unpacking.
    progress.finish(handle, PaneViewModel::tr("Downloaded %1").arg(item.name), 1, 0);
    // The item's URL goes along as the server URL, which marks the archive as a downloaded copy.
    // browseArchive asks again whether an operation is running, as one may have begun during the
    // download.
    if (pane)
        browseArchive(*pane, copy, item.name, item.size, item.url());
}

std::function<bool()> isFileWork(const QUrl &place)
{
    return [path = place.toLocalFile()] { return QFileInfo(path).isFile(); };
}

// A folder may carry an archive's extension too: only a file is unpacked.
QCoro::Task<> goToNamedArchive(QPointer<PaneViewModel> pane, QUrl place)
{
    // The disk is asked on a worker, so the pane can be gone when the answer arrives.
    const bool isFile = co_await awaitDetached(isFileWork(place));
    if (!pane)
        co_return;
    if (isFile)
        browseArchive(*pane, place, place.fileName(), std::nullopt);
    else
        pane->navigate(place);
}

} // namespace

void goToPlace(PaneViewModel &pane, const QUrl &place)
{
    // Decides by the name alone, without touching the disk: Photos.ZIP is looked up as zip, and
    // notes.tar.gz as gz. A match still has to prove to be a file in goToNamedArchive; remote
    // places go straight to navigate.
    if (place.isLocalFile() && archiveExtensions().contains(QFileInfo(place.fileName()).suffix().toLower()))
        goToNamedArchive(&pane, place);
    else
        pane.navigate(place);
}

void browseArchive(
    PaneViewModel &pane, const QUrl &archive, const QString &name, std::optional<qint64> size, const QUrl &serverURL)
{
    if (pane.refusedWhileOperationRuns())
        return;
    // The returned task is dropped; it runs on by itself and reports through the progress center
    // and the pane.
    openArchiveTask(&pane, archive, name, size, serverURL);
}

void browseRemoteArchive(PaneViewModel &pane, SFTPConnectionManager *connections, const FileItem &item)
{
    if (pane.refusedWhileOperationRuns())
        return;
    browseRemoteArchiveTask(&pane, item, connections);
}

// Finds the edit session whose workspace holds the file, or nothing for a remote URL or a file
// outside the pane's workspaces. The first match wins.
std::optional<ArchiveEditSession> archiveEditSessionFor(const PaneViewModel &pane, const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(url.toLocalFile());
    for (const ArchiveEditSession &session : pane.archiveEditSessions()) {
        const QString workspace = QDir::cleanPath(session.workspaceURL.toLocalFile());
        // The added slash keeps siblings out: for the workspace /tmp/a, /tmp/a/x.txt matches and
        // /tmp/ab/x.txt does not. The equality covers the workspace folder itself.
        if (path == workspace || path.startsWith(workspace + QLatin1Char('/')))
            return session;
    }
    return std::nullopt;
}
