#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include "platform/SymbolicLinks.h"

#include <optional>

struct stat;

// What one lstat of an entry tells: the values every local listing reads for each entry while it
// enumerates the folder and hands to `FileItem::local`, so that building the record needs no
// second call for them. Linux has no packages, so `isPackage` is always false here.
struct FileResourceValues {
    bool isDirectory = false;
    bool isPackage = false;
    bool isSymbolicLink = false;
    bool isSpecialFile = false; // a pipe, socket or device node
    qint64 fileSize = 0;
    std::optional<QDateTime> contentModificationDate;
    std::optional<quint16> posixPermissions; // the entry's own mode & 07777

    static FileResourceValues fromStat(const struct stat &info);
    // The values of the entry at `path` itself (a final link is not followed); none when unreadable.
    static std::optional<FileResourceValues> read(const QString &path);
};

// One listed file or folder: an immutable value, identified by its location. A changed file gives
// a new, unequal record at the next listing.
//
// Kept small for folders of 100,000 entries (112 bytes plus the texts, all implicitly shared):
// a local item whose name is its path's last component holds its folder's text (ending in "/",
// one string shared by a whole listing) beside the name, and joins them only when asked; any
// other item holds its location as text (the absolute path of a local item, the full URL text of
// a remote one). The location becomes a QUrl only when asked, and the bytes of a name that is
// not UTF-8 are read from the location's path rather than stored a second time.
struct FileItem {
    // The last path component as the user reads it: bytes that are not UTF-8 show as U+FFFD (the
    // path and `nameBytes()` keep them; see platform/NativeNames.h).
    QString name;
    bool isDirectory = false; // the entry itself; a link to a folder is not
    bool isPackage = false;
    bool isSymbolicLink = false;
    bool symlinkTargetExists = false;
    bool symlinkTargetIsDirectory = false;
    bool symlinkTargetIsPackage = false;
    // A local pipe, socket or device node, or a local link to one.
    bool isSpecialFile = false;
    // Carries the download mark (see platform/DownloadMark.h); read only where it matters, for an
    // item that `mayBeSuspicious`, and false for every other.
    bool isDownloadedFromInternet = false;
    qint64 size = 0; // 0 when the file system gives none (folders)
    QDateTime dateModified = distantPast(); // UTC
    std::optional<quint32> remotePermissions; // remote items only, mode & 07777
    std::optional<quint16> posixPermissions; // local items only, the entry's own (not its target's)
    // For a local link whose target exists: the target's mode & 07777. A link's own mode is always
    // 0777 here, so whether a link leads to something executable is read from this.
    std::optional<quint16> symlinkTargetPermissions;

    FileItem() = default;

    // The record of the local item at the absolute path `path`. Never fails: what cannot be read
    // takes the defaults. Performs the file-system calls the record needs (lstat unless `values`
    // are given, link resolution for links, and an extended-attribute probe when the item
    // `mayBeSuspicious`). `folder` may name the folder holding the item with its links resolved,
    // when the caller knows it (listings do).
    static FileItem local(const QString &path, const std::optional<FileResourceValues> &values = std::nullopt,
        const SymbolicLinks::KnownFolder &folder = {});
    // As local(), for an entry a listing has read itself: its name (the last component of `path`,
    // in the path's exact form) and its values (none when unreadable) are given, so only a link
    // costs further calls (its resolution). The download mark is left to the caller: it reads it
    // where `mayBeSuspicious` (see SuspiciousFileAssessment.h), as local() does.
    // A local path is taken without trailing slashes (but "/").
    static FileItem listed(QString path, QString name, const std::optional<FileResourceValues> &values,
        const SymbolicLinks::KnownFolder &folder);
    // As listed(), for the entry named `pathName` (a path text) in the folder whose path with a
    // trailing "/" is `folderPrefix`: the items of one listing share that text instead of each
    // holding a path.
    static FileItem inFolder(const QString &folderPrefix, QString pathName,
        const std::optional<FileResourceValues> &values, const SymbolicLinks::KnownFolder &folder);

    // The record of an entry of a remote listing. A remote link always counts as having a target,
    // which is never a folder, and remote items carry neither POSIX permissions nor the mark.
    // `name` is the name as a path text: bytes that are not UTF-8 held as NativeNames escapes.
    static FileItem remote(const QUrl &url, const QString &name, bool isDirectory, bool isSymbolicLink, qint64 size,
        const QDateTime &dateModified, std::optional<quint32> permissions);

    // The identity: a file URL for local items, the "sftp://" URL for remote ones.
    QUrl url() const;
    QUrl id() const { return url(); }
    // The compact text form of the identity: the absolute path of a local item, the fully
    // encoded URL of a remote one. Equal locations mean equal identities. A listed item's text is
    // joined on each call: loops over a whole listing compare with `isAt` or key by `LocationKey`.
    QString location() const;
    // Whether location() is `location`, without joining it.
    bool isAt(QStringView location) const;
    // Whether both are copies of one record, their texts held in the same storage: then they name
    // one location (records built apart may do so too). Reads no text, only where each is held.
    bool isCopyOf(const FileItem &other) const
    {
        return !name.isNull() && name.constData() == other.name.constData() && name.size() == other.name.size()
            && m_location.constData() == other.m_location.constData() && m_location.size() == other.m_location.size();
    }
    bool isLocal() const { return m_location.startsWith(QLatin1Char('/')); }
    // The path of the location (for a remote item, the server path of its URL). Either names the
    // file exactly: encoded with NativeNames::encode it gives the bytes of every call.
    QString path() const;
    // The last path component as the file system gave it.
    QByteArray nameBytes() const;

    // For a link whose destination could be read, the fully resolved target.
    std::optional<QUrl> symlinkTargetURL() const;
    const QString &symlinkTargetPath() const { return m_symlinkTarget; } // empty when absent

    bool isBrowsableFolder() const;
    std::optional<QUrl> browsableFolderURL() const;
    QString pathExtension() const;
    bool isArchive() const;
    // An archive to open or extract: a regular file with an archive's extension, or a link to one.
    bool isArchiveFile() const;

    QString kindDescription() const;
    QString sizeText() const;
    std::optional<QString> remotePermissionsText() const;

    // Every local item with the same path is held the same way (see listed()), so equal records
    // mean equal locations and the members compare as they are.
    bool operator==(const FileItem &other) const = default;

    // An item's location as a hash key, without joining its text: keys are equal when their
    // items' locations are. It refers to the item, which must outlive it.
    class LocationKey {
    public:
        explicit LocationKey(const FileItem &item)
            : m_item(&item)
        {
        }
        bool operator==(const LocationKey &other) const;
        friend size_t qHash(const LocationKey &key, size_t seed = 0) noexcept { return key.hash(seed); }

    private:
        size_t hash(size_t seed) const noexcept;

        const FileItem *m_item;
    };

    // The date the file system reports when it reports none: 1 January of year 1, UTC.
    static QDateTime distantPast();
    // The text form of `url` that `location()` uses, for looking up items by URL.
    static QString locationOf(const QUrl &url);

private:
    // Whether `m_location` is the folder's text to which `name` is joined.
    bool holdsFolder() const
    {
        return m_location.endsWith(QLatin1Char('/')) && isLocal() && !name.startsWith(QLatin1Char('/'));
    }
    // Sets `name` from a name given as a path text.
    void setName(QString pathName);
    // Fills in what `values` and, for a link, its resolution tell.
    void takeValues(const std::optional<FileResourceValues> &values, const SymbolicLinks::KnownFolder &folder);

    // The folder's text ending in "/" (see holdsFolder()), or the whole location.
    QString m_location;
    QString m_symlinkTarget;
};

size_t qHash(const FileItem &item, size_t seed = 0) noexcept;

// The identities of `items`, in their order.
QList<QUrl> urlsOf(const QList<FileItem> &items);

// The nine-character permission text ("rwxr-xr-x"), setuid, setgid and sticky shown as s/S, s/S
// and t/T in the execute places. Bits above 07777 are ignored.
QString posixPermissionString(quint32 mode);

// The lower-case extensions by which an item counts as an archive.
const QSet<QString> &archiveExtensions();
