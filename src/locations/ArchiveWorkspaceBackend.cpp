/*
 * Gives read access to the unpacked contents of browsed archives and refuses changes to them.
 * Listing and lookups go on to the local backend unchanged, while the methods that would change
 * something throw an AppError with the one text from refusal(). Whether a location belongs here is
 * judged from its path alone.
 */
#include "locations/ArchiveWorkspaceBackend.h"

#include "operations/ArchiveWorkspace.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

// Supplies tr() under the backend's own translation context.
struct ArchiveWorkspaceBackendText {
    Q_DECLARE_TR_FUNCTIONS(ArchiveWorkspaceBackend)
};

} // namespace

namespace {

// The closing slash matters: with "/t/b/" as prefix, "/t/bc/f" does not match.
QString workspacesFolderPrefix()
{
    return AppPaths::privateTempBaseLocation() + QLatin1Char('/') + QLatin1String(archiveBrowserFolderName)
        + QLatin1Char('/');
}

bool liesInWorkspace(const QUrl &location, const QString &workspaces)
{
    if (!location.isLocalFile())
        return false;
    // Cleaning resolves ".." first, so "/t/b/../c" counts as "/t/c" and falls outside. The
    // workspaces folder itself loses its closing slash and does not match either.
    const QString path = QDir::cleanPath(location.toLocalFile());
    return path.startsWith(workspaces) && path.size() > workspaces.size();
}

} // namespace

bool ArchiveWorkspaceBackend::isWorkspaceLocation(const QUrl &location)
{
    return liesInWorkspace(location, workspacesFolderPrefix());
}

bool ArchiveWorkspaceBackend::anyWorkspaceLocation(const QList<QUrl> &locations)
{
    // Built once for the whole list; an empty list gives false.
    const QString workspaces = workspacesFolderPrefix();
    return std::any_of(locations.begin(), locations.end(),
        [&workspaces](const QUrl &location) { return liesInWorkspace(location, workspaces); });
}

QString ArchiveWorkspaceBackend::refusal()
{
    return ArchiveWorkspaceBackendText::tr("The contents of a browsed archive cannot be changed here.");
}

QCoro::Task<LocationListing> ArchiveWorkspaceBackend::list(
    QUrl folder, bool includeHidden, std::function<bool()> shouldStop, std::shared_ptr<ListingProgress> progress)
{
    // Returns the local backend's task itself, so this method is no coroutine of its own.
    return m_local.list(std::move(folder), includeHidden, std::move(shouldStop), std::move(progress));
}

QCoro::Task<std::optional<FileItem>> ArchiveWorkspaceBackend::lookUp(QUrl location)
{
    return m_local.lookUp(std::move(location));
}

QCoro::Task<bool> ArchiveWorkspaceBackend::exists(QUrl location)
{
    return m_local.exists(std::move(location));
}

QCoro::Task<QUrl> ArchiveWorkspaceBackend::freeChildLocation(QUrl folder, QString name)
{
    return m_local.freeChildLocation(std::move(folder), std::move(name));
}

QCoro::Task<void> ArchiveWorkspaceBackend::createFolder(QUrl)
{
    throw AppError(refusal());
    // Never reached, but it makes the function a coroutine: the error is then kept in the task and
    // thrown where the caller awaits it, not at the call. The other refusing methods end the same
    // way.
    co_return;
}

QCoro::Task<void> ArchiveWorkspaceBackend::createFile(QUrl, QByteArray)
{
    throw AppError(refusal());
    co_return;
}

QCoro::Task<void> ArchiveWorkspaceBackend::rename(QUrl, QUrl)
{
    throw AppError(refusal());
    co_return;
}

QCoro::Task<void> ArchiveWorkspaceBackend::remove(QUrl)
{
    throw AppError(refusal());
    co_return;
}

QCoro::Task<QUrl> ArchiveWorkspaceBackend::moveToTrash(QUrl)
{
    throw AppError(refusal());
    // The value only satisfies the task's type; no caller receives this empty location.
    co_return QUrl();
}
