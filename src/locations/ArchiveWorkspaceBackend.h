#pragma once

#include "locations/LocalLocationBackend.h"
#include "locations/LocationBackend.h"

#include <QString>

// The workspace of a browsed archive: a local folder in "Corvalent-Archive-Browser" of the private
// temporary base, read like any other but never changed through a pane. A ZIP archive takes edits
// only through files opened with an application and written back; other formats are read-only.
// Every changing call fails with refusal(); reads go to the local backend.
class ArchiveWorkspaceBackend final : public LocationBackend {
public:
    static constexpr LocationCapabilities staticCapabilities { false, false, true, false };

    // Whether `location` lies inside a workspace (textually, after resolving dots); the folder of
    // the workspaces itself does not.
    static bool isWorkspaceLocation(const QUrl &location);
    // Whether any of `locations` does: thousands of dropped items cost one look at the workspaces'
    // place, not one each.
    static bool anyWorkspaceLocation(const QList<QUrl> &locations);
    // Why a change was refused, for the user.
    static QString refusal();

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
    LocalLocationBackend m_local;
};
