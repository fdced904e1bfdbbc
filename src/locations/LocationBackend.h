#pragma once

#include "core/FileItem.h"
#include "locations/ListingProgress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SFTPConnectionManager;

// What a kind of place allows beyond the calls every place answers.
struct LocationCapabilities {
    bool trashAndUndo = false; // removals can go to a Trash, and changes register undo steps
    bool journal = false; // transfers from and to it keep a journal that survives a crash
    bool readOnly = false; // nothing in it may be changed
    bool remote = false; // reached over the network: its items are no local paths
};

// One level of a folder: the items in the place's own order, or the text of why the folder could
// not be read (then no items).
struct LocationListing {
    QList<FileItem> items;
    std::optional<QString> errorText;
    // The folder is on a server that is not connected, and nothing is known to connect it again
    // (not at this start, or disconnected): it is not known to fail, only to wait for a connection.
    bool serverNotConnected = false;
};

// The first entries of one level of a folder, for a glance at it: at most the limit asked for, in
// the place's own order, whether the folder holds more, or the text of why it could not be read
// (then no items).
struct LocationListingHead {
    QList<FileItem> items;
    bool hasMore = false;
    std::optional<QString> errorText;
};

// What a pane asks of the place it shows (a local folder, an SFTP server, an archive's
// workspace): one implementation per kind of place, chosen by `forLocation`, so that a pane
// command is written once. Every call returns at once; the work runs off the GUI thread, or on a
// connection's own worker, and the task resumes on the caller's thread. A failed call throws
// AppError with a sentence for the user. Nothing here ever replaces an existing item: a name
// taken meanwhile fails the call. A backend holds no state of its own beyond its connection;
// callers may drop it while its calls run.
class LocationBackend {
public:
    virtual ~LocationBackend() = default;

    // The backend for the kind of place `location` belongs to; remote places go through
    // `connections`, which must outlive the backend.
    static std::shared_ptr<LocationBackend> forLocation(const QUrl &location, SFTPConnectionManager &connections);
    // The capabilities of that backend, without making one.
    static LocationCapabilities capabilitiesOf(const QUrl &location);
    // Whether any of `locations` lies in a place that allows no change.
    static bool anyReadOnly(const QList<QUrl> &locations);
    // The location of `name` inside `folder`, of the folder's kind.
    static QUrl childLocation(const QUrl &folder, const QString &name);
    // The folder holding `location`.
    static QUrl parentLocation(const QUrl &location);

    virtual LocationCapabilities capabilities() const = 0;

    // One level of `folder`, hidden entries (names beginning with ".") only when `includeHidden`.
    // A folder that cannot be read gives its reason in the listing, never a throw. `shouldStop`
    // may be asked from any thread; once it answers true the listing may end early with no items.
    // `progress` (may be null) hears of the listing while it runs, as far as the place can tell.
    virtual QCoro::Task<LocationListing> list(
        QUrl folder, bool includeHidden, std::function<bool()> shouldStop, std::shared_ptr<ListingProgress> progress)
        = 0;
    // At most `limit` entries of `folder`, as `list` would give them first. By default the whole
    // folder is listed and cut; a place that can stop reading after `limit` + 1 entries does.
    virtual QCoro::Task<LocationListingHead> listHead(QUrl folder, bool includeHidden, qsizetype limit);
    // The item at `location` itself (a link is not followed); none when nothing is there.
    virtual QCoro::Task<std::optional<FileItem>> lookUp(QUrl location) = 0;
    // Whether anything is at `location`; false when the place cannot tell. Where the place sees
    // links themselves, one whose target is gone counts.
    virtual QCoro::Task<bool> exists(QUrl location) = 0;
    // Those of `names` that something in `folder` already has (as `exists` judges), in their
    // order. By default each is asked about with `exists`, all at once.
    virtual QCoro::Task<QStringList> takenNames(QUrl folder, QStringList names);
    // `name` in `folder` when free, else the first free "<base> 2<.ext>", "<base> 3<.ext>", ...
    // Only looked up: the name is not reserved.
    virtual QCoro::Task<QUrl> freeChildLocation(QUrl folder, QString name) = 0;
    virtual QCoro::Task<void> createFolder(QUrl location) = 0;
    // A new file holding `contents`, complete or not at all.
    virtual QCoro::Task<void> createFile(QUrl location, QByteArray contents) = 0;
    // Moves `source` to `destination` in the same place.
    virtual QCoro::Task<void> rename(QUrl source, QUrl destination) = 0;
    // Removes the item for good, a folder with everything in it (a link, never its target).
    virtual QCoro::Task<void> remove(QUrl location) = 0;
    // Moves the item to the Trash and returns where it lies there; only with `trashAndUndo`.
    virtual QCoro::Task<QUrl> moveToTrash(QUrl location) = 0;
};
