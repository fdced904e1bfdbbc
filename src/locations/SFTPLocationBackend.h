#pragma once

#include "locations/LocationBackend.h"

// Folders on an SFTP server, through the connection manager's calls (which run on the session's
// worker). Servers have no Trash, changes are not undoable, and transfers keep no journal.
class SFTPLocationBackend final : public LocationBackend {
public:
    static constexpr LocationCapabilities staticCapabilities { false, false, false, true };

    explicit SFTPLocationBackend(SFTPConnectionManager &connections);

    LocationCapabilities capabilities() const override { return staticCapabilities; }
    QCoro::Task<LocationListing> list(QUrl folder, bool includeHidden, std::function<bool()> shouldStop,
        std::shared_ptr<ListingProgress> progress) override;
    QCoro::Task<std::optional<FileItem>> lookUp(QUrl location) override;
    QCoro::Task<bool> exists(QUrl location) override;
    QCoro::Task<QUrl> freeChildLocation(QUrl folder, QString name) override;
    QCoro::Task<void> createFolder(QUrl location) override;
    QCoro::Task<void> createFile(QUrl location, QByteArray contents) override;
    QCoro::Task<void> rename(QUrl source, QUrl destination) override;
    QCoro::Task<void> remove(QUrl location) override;
    QCoro::Task<QUrl> moveToTrash(QUrl location) override;

private:
    SFTPConnectionManager &m_connections;
};
