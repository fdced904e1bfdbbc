/*
 * Serves folders on a server by passing each request to the connection manager, which is held by
 * reference and so has to outlive the backend. Listing and look-up turn remote entries into
 * FileItem values. Most other calls hand back the manager's own task, and nothing here catches
 * what it throws. Listing alone reports failures inside its result, and moving to the Trash is
 * refused with an AppError.
 */
#include "locations/SFTPLocationBackend.h"

#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>

namespace {

FileItem listedItem(const SFTPRemoteItem &entry)
{
    return FileItem::remote(entry.url, entry.name, entry.isDirectory, entry.isSymbolicLink, entry.size,
        entry.modificationDate, entry.permissions);
}

} // namespace

SFTPLocationBackend::SFTPLocationBackend(SFTPConnectionManager &connections)
    : m_connections(connections)
{
}

// The server lists in one piece: there is nothing to stop early.
QCoro::Task<LocationListing> SFTPLocationBackend::list(
    QUrl folder, bool includeHidden, std::function<bool()>, std::shared_ptr<ListingProgress>)
{
    LocationListing listing;
    try {
        QCoro::Task<QList<SFTPRemoteItem>> reading = m_connections.listDirectory(folder, includeHidden);
        const QList<SFTPRemoteItem> entries = co_await std::move(reading);
        listing.items.reserve(entries.size());
        for (const SFTPRemoteItem &entry : entries)
            listing.items.append(listedItem(entry));
    } catch (const SFTPConnectionError &error) {
        listing.errorText = error.message();
        // Only an expired connection sets the flag; any other kind of error leaves just its text.
        listing.serverNotConnected = error.kind() == SFTPConnectionError::Kind::connectionExpired;
    } catch (const std::exception &error) {
        listing.errorText = QString::fromUtf8(error.what());
    }
    co_return listing;
}

QCoro::Task<std::optional<FileItem>> SFTPLocationBackend::lookUp(QUrl location)
{
    try {
        QCoro::Task<SFTPRemoteItem> finding = m_connections.remoteItem(location);
        co_return listedItem(co_await std::move(finding));
    } catch (const SFTPConnectionError &error) {
        // This one kind of error becomes an empty result. The others, an expired connection among
        // them, are thrown on, so that a failed request does not pass for an item that is not
        // there.
        if (error.kind() != SFTPConnectionError::Kind::unsupportedRemoteItem)
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SFTPLocationBackend::exists(QUrl location)
{
    return m_connections.itemExists(std::move(location));
}

QCoro::Task<QUrl> SFTPLocationBackend::freeChildLocation(QUrl folder, QString name)
{
    return m_connections.uniqueChildURL(std::move(folder), std::move(name));
}

QCoro::Task<void> SFTPLocationBackend::createFolder(QUrl location)
{
    return m_connections.createDirectory(std::move(location));
}

QCoro::Task<void> SFTPLocationBackend::createFile(QUrl location, QByteArray contents)
{
    return m_connections.createFile(std::move(location), std::move(contents));
}

QCoro::Task<void> SFTPLocationBackend::rename(QUrl source, QUrl destination)
{
    return m_connections.moveItem(std::move(source), std::move(destination));
}

QCoro::Task<void> SFTPLocationBackend::remove(QUrl location)
{
    return m_connections.removeItem(std::move(location));
}

QCoro::Task<QUrl> SFTPLocationBackend::moveToTrash(QUrl location)
{
    throw AppError(
        QCoreApplication::translate("SFTPLocationBackend", "Servers have no Trash: \"%1\" stays where it is.")
            .arg(location.fileName()));
    // Not reached, but it makes this function a coroutine: the exception above is kept in the task
    // and arrives at the caller's co_await, not at the call itself.
    co_return {};
}
