#pragma once

#include "locations/LocationBackend.h"

#include "locations/LocationTimeLimits.h"

#include <chrono>

// Local folders: the folder listing, the no-replace move and the Trash layer, each call run on a
// thread pool of its own so that a stalled mount never holds the GUI thread or the other pools.
// A listing that builds no entry for `listingLimit` ends with a text saying the folder does not
// answer. Changes are undoable, items can go to the Trash, and transfers keep a journal.
class LocalLocationBackend final : public LocationBackend {
public:
    static constexpr LocationCapabilities staticCapabilities { true, true, false, false };

    explicit LocalLocationBackend(std::chrono::milliseconds listingLimit = LocationTimeLimits::localListing);

    LocationCapabilities capabilities() const override { return staticCapabilities; }
    QCoro::Task<LocationListing> list(QUrl folder, bool includeHidden, std::function<bool()> shouldStop,
        std::shared_ptr<ListingProgress> progress) override;
    // Reads no more of the folder than the entries it keeps and one more.
    QCoro::Task<LocationListingHead> listHead(QUrl folder, bool includeHidden, qsizetype limit) override;
    QCoro::Task<std::optional<FileItem>> lookUp(QUrl location) override;
    QCoro::Task<bool> exists(QUrl location) override;
    // All in one call: a drop of thousands of items asks no thousands of calls.
    QCoro::Task<QStringList> takenNames(QUrl folder, QStringList names) override;
    QCoro::Task<QUrl> freeChildLocation(QUrl folder, QString name) override;
    QCoro::Task<void> createFolder(QUrl location) override;
    QCoro::Task<void> createFile(QUrl location, QByteArray contents) override;
    QCoro::Task<void> rename(QUrl source, QUrl destination) override;
    QCoro::Task<void> remove(QUrl location) override;
    QCoro::Task<QUrl> moveToTrash(QUrl location) override;

private:
    std::chrono::milliseconds m_listingLimit;
};
