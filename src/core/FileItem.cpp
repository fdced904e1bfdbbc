/*
 * Builds the value record of a listed file or folder and answers questions about it. Local items
 * take their metadata from lstat, or from values the caller has already read, and links add what
 * resolving their target tells; remote items take theirs from the arguments. A location may be
 * kept as folder text plus name, and comparing or hashing by location works on those parts, which
 * relies on the builders splitting equal paths alike. Display texts, archive and folder checks and
 * permission strings are derived from the stored fields on each call.
 */
#include "core/FileItem.h"

#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"
#include "platform/ByteCount.h"
#include "platform/DownloadMark.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QHashFunctions>

#include <sys/stat.h>

namespace {

const QString emDash = QStringLiteral("\u2014");

} // namespace

FileResourceValues FileResourceValues::fromStat(const struct stat &info)
{
    FileResourceValues values;
    values.isDirectory = S_ISDIR(info.st_mode);
    values.isSymbolicLink = S_ISLNK(info.st_mode);
    // Whatever is neither folder, link nor regular file. A link is never special at this point;
    // `takeValues` later puts its target's answer in.
    values.isSpecialFile = !values.isDirectory && !values.isSymbolicLink && !S_ISREG(info.st_mode);
    values.fileSize = values.isDirectory ? 0 : qint64(info.st_size);
    // Nanoseconds are cut to whole milliseconds: 12 s and 345,678,901 ns give 12,345 ms.
    values.contentModificationDate
        = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
    // Drops the file type bits and keeps setuid, setgid and sticky with the nine permission bits:
    // 0100644 becomes 0644.
    values.posixPermissions = quint16(info.st_mode & 07777);
    return values;
}

// Any lstat failure, such as an entry deleted since it was listed, gives nullopt, and the record
// built from it keeps its defaults.
std::optional<FileResourceValues> FileResourceValues::read(const QString &path)
{
    struct stat info { };
    if (::lstat(NativeNames::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return fromStat(info);
}

FileItem FileItem::local(
    const QString &path, const std::optional<FileResourceValues> &givenValues, const SymbolicLinks::KnownFolder &folder)
{
    FileItem item = listed(
        path, PathNames::lastComponent(path), givenValues ? givenValues : FileResourceValues::read(path), folder);
    // Comes after `listed`, because the test looks at the filled-in item. The probe is skipped for
    // items that fail it.
    if (mayBeSuspicious(item))
        item.isDownloadedFromInternet = DownloadMark::isMarked(path);
    return item;
}

// A name with escapes ends up different from the path's last component, so such an item must hold
// its whole path in `m_location`; `inFolder` sees to that.
void FileItem::setName(QString pathName)
{
    if (NativeNames::hasEscapes(pathName))
        name = NativeNames::displayed(pathName);
    else
        name = std::move(pathName);
}

// A name that is not UTF-8 shows U+FFFD; its path keeps the bytes.
QByteArray FileItem::nameBytes() const
{
    // The character may stand for replaced bytes or really be part of the name. The path settles
    // both cases, as it still has the exact form.
    if (!name.contains(QChar::ReplacementCharacter))
        return name.toUtf8();
    return NativeNames::encode(PathNames::lastComponent(path()));
}

FileItem FileItem::listed(QString path, QString name, const std::optional<FileResourceValues> &values,
    const SymbolicLinks::KnownFolder &folder)
{
    if (path.startsWith(QLatin1Char('/'))) {
        // Makes "/a/b" and "/a/b/" give equal records; the size test keeps the root as "/".
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        // Splits the path where the name begins: "/home/x/a.txt" with "a.txt" gives 13 - 5 = 8,
        // the length of "/home/x/". A name longer than the path gives a negative length, which
        // must be ruled out before `at` is called.
        const qsizetype folderLength = path.size() - name.size();
        if (folderLength > 0 && path.at(folderLength - 1) == QLatin1Char('/')
            && QStringView(path).sliced(folderLength) == name) {
            // The path's own allocation keeps the folder's text: no copy.
            path.truncate(folderLength);
            return inFolder(path, std::move(name), values, folder);
        }
    }
    // Reached by remote locations and by names that are not the path's last component; the text is
    // held whole.
    FileItem item;
    item.m_location = std::move(path);
    item.setName(std::move(name));
    item.takeValues(values, folder);
    return item;
}

// Held as a folder and a name only where the name is the path's last component as it is: a name
// that is not UTF-8 reads differently from its path, and the root has no folder.
FileItem FileItem::inFolder(const QString &folderPrefix, QString pathName,
    const std::optional<FileResourceValues> &values, const SymbolicLinks::KnownFolder &folder)
{
    FileItem item;
    const bool joinable = folderPrefix.startsWith(QLatin1Char('/')) && folderPrefix.endsWith(QLatin1Char('/'))
        && !pathName.isEmpty() && !pathName.contains(QLatin1Char('/')) && !NativeNames::hasEscapes(pathName);
    if (joinable) {
        item.m_location = folderPrefix;
        item.name = std::move(pathName);
    } else {
        // Joined before `pathName` is moved away, and with its escapes intact, so that `nameBytes`
        // can still recover the bytes that `setName` replaces for display.
        item.m_location = folderPrefix + pathName;
        item.setName(std::move(pathName));
    }
    item.takeValues(values, folder);
    return item;
}

// Runs after the location and name are set, because resolving a link calls `location()`, which may
// need both. Missing values leave the defaults, and with them an entry that does not count as a
// link.
void FileItem::takeValues(const std::optional<FileResourceValues> &values, const SymbolicLinks::KnownFolder &folder)
{
    if (values) {
        isDirectory = values->isDirectory;
        isPackage = values->isPackage;
        isSymbolicLink = values->isSymbolicLink;
        isSpecialFile = values->isSpecialFile;
        size = values->fileSize;
        if (values->contentModificationDate)
            dateModified = *values->contentModificationDate;
        posixPermissions = values->posixPermissions;
    }
    if (isSymbolicLink) {
        // Without a result the target fields keep their defaults, and the link is described as
        // broken.
        if (const auto target = SymbolicLinks::resolveLink(location(), folder)) {
            m_symlinkTarget = target->path;
            symlinkTargetExists = target->exists;
            symlinkTargetIsDirectory = target->isDirectory;
            isSpecialFile = target->isSpecialFile;
            // Left unset for a missing target, so that unknown permissions are not mistaken for
            // mode 0.
            if (target->exists)
                symlinkTargetPermissions = target->permissions;
        }
    }
}

FileItem FileItem::remote(const QUrl &url, const QString &name, bool isDirectory, bool isSymbolicLink, qint64 size,
    const QDateTime &dateModified, std::optional<quint32> permissions)
{
    FileItem item;
    item.m_location = locationOf(url);
    item.setName(name);
    item.isDirectory = isDirectory;
    item.isSymbolicLink = isSymbolicLink;
    // Assumed, not checked: it makes `kindDescription` say "Symbolic Link" instead of "Broken
    // Link". As `symlinkTargetIsDirectory` stays false, a remote link is not browsable.
    item.symlinkTargetExists = isSymbolicLink;
    item.size = size;
    item.dateModified = dateModified.isValid() ? dateModified : distantPast();
    if (permissions)
        item.remotePermissions = *permissions & 07777;
    return item;
}

QString FileItem::location() const
{
    return holdsFolder() ? m_location + name : m_location;
}

bool FileItem::isAt(QStringView location) const
{
    if (!holdsFolder())
        return location == m_location;
    // With the lengths equal and the folder text matched, what remains is exactly as long as the
    // name, so the slice is in range and no string is allocated.
    return location.size() == m_location.size() + name.size() && location.startsWith(m_location)
        && location.sliced(m_location.size()) == name;
}

// Compares the parts as they are held, so "/a/" with "b" would not equal a record holding "/a/b"
// whole. A builder that splits paths by another rule would break look-ups.
bool FileItem::LocationKey::operator==(const LocationKey &other) const
{
    const FileItem &a = *m_item;
    const FileItem &b = *other.m_item;
    const bool joined = a.holdsFolder();
    return a.m_location == b.m_location && joined == b.holdsFolder() && (!joined || a.name == b.name);
}

// Includes the name only when it is part of the location, just as `operator==` does; otherwise
// equal keys could hash differently.
size_t FileItem::LocationKey::hash(size_t seed) const noexcept
{
    const FileItem &item = *m_item;
    return item.holdsFolder() ? qHashMulti(seed, item.m_location, item.name) : qHash(item.m_location, seed);
}

// The remote text is stored fully encoded, so it is parsed strictly: malformed text gives an
// invalid URL instead of a silently repaired one.
QUrl FileItem::url() const
{
    return isLocal() ? QUrl::fromLocalFile(location()) : QUrl(m_location, QUrl::StrictMode);
}

QString FileItem::path() const
{
    return isLocal() ? location() : SFTPAddress::serverPath(url());
}

// `remote` stores this same form, so a look-up by URL has to go through here to match an item's
// text.
QString FileItem::locationOf(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

// Remote links have no stored target path and give nullopt, even though they count as having a
// target.
std::optional<QUrl> FileItem::symlinkTargetURL() const
{
    if (m_symlinkTarget.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(m_symlinkTarget);
}

bool FileItem::isBrowsableFolder() const
{
    if (isSymbolicLink)
        return symlinkTargetExists && symlinkTargetIsDirectory && !symlinkTargetIsPackage;
    return isDirectory && !isPackage;
}

// For a link this is the resolved target, not the link's own place. The conditions repeat those of
// `isBrowsableFolder` and must change together with them.
std::optional<QUrl> FileItem::browsableFolderURL() const
{
    if (isSymbolicLink) {
        if (symlinkTargetExists && symlinkTargetIsDirectory && !symlinkTargetIsPackage)
            return symlinkTargetURL();
        return std::nullopt;
    }
    if (isDirectory && !isPackage)
        return url();
    return std::nullopt;
}

QString FileItem::pathExtension() const
{
    return PathNames::extension(name);
}

// Goes by the name alone, so a folder called "x.zip" counts too; `isArchiveFile` adds the type
// checks. Lower-casing is needed because the set holds lower-case entries.
bool FileItem::isArchive() const
{
    return archiveExtensions().contains(pathExtension().toLower());
}

bool FileItem::isArchiveFile() const
{
    // A link passes only if its target exists and is not a folder; the extension tested afterwards
    // is that of the link's own name, not the target's.
    if (isDirectory || isSpecialFile || (isSymbolicLink && (!symlinkTargetExists || symlinkTargetIsDirectory)))
        return false;
    return isArchive();
}

// Links are handled first, since they are described by their target. Packages come before folders,
// because an item with both flags set should read as a package.
QString FileItem::kindDescription() const
{
    const QString extension = pathExtension().toLower();
    const auto isApp = [](const QString &ext) { return ext == QLatin1String("app"); };
    if (isSymbolicLink) {
        if (!symlinkTargetExists)
            return QStringLiteral("Broken Link");
        if (!symlinkTargetIsPackage)
            return symlinkTargetIsDirectory ? QStringLiteral("Folder Link") : QStringLiteral("Symbolic Link");
        // Either the link's name or its target's may carry the extension, so a link named "Tool"
        // to "Tool.app" is still an application link.
        if (isApp(extension) || (!m_symlinkTarget.isEmpty() && isApp(PathNames::extension(m_symlinkTarget).toLower())))
            return QStringLiteral("Application Link");
        return QStringLiteral("Package Link");
    }
    if (isPackage)
        return isApp(extension) ? QStringLiteral("Application") : QStringLiteral("Package");
    if (isDirectory)
        return QStringLiteral("Folder");
    if (extension.isEmpty())
        return QStringLiteral("File");
    return extension.toUpper() + QStringLiteral(" File");
}

QString FileItem::sizeText() const
{
    // A link's lstat size is the length of its target text, which says nothing about the file it
    // leads to.
    if (isDirectory || isSymbolicLink)
        return emDash;
    return ByteCount::format(size);
}

std::optional<QString> FileItem::remotePermissionsText() const
{
    if (!remotePermissions)
        return std::nullopt;
    // Four octal digits padded with zeros, then the letters: mode 0755 gives "0755  rwxr-xr-x".
    return QStringLiteral("%1  %2")
        .arg(*remotePermissions & 07777, 4, 8, QLatin1Char('0'))
        .arg(posixPermissionString(*remotePermissions));
}

QDateTime FileItem::distantPast()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Draws only on what `operator==` compares, so equal items hash equally; mixing in anything else
// would break sets. Optional fields add a presence flag first, which keeps an absent value apart
// from a stored 0.
size_t qHash(const FileItem &item, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, FileItem::LocationKey(item));
    seed = combine(seed, item.name);
    seed = combine(seed, item.isDirectory);
    seed = combine(seed, item.isPackage);
    seed = combine(seed, item.isSymbolicLink);
    seed = combine(seed, item.symlinkTargetPath().isEmpty() ? 0 : 1);
    if (!item.symlinkTargetPath().isEmpty())
        seed = combine(seed, item.symlinkTargetPath());
    seed = combine(seed, item.symlinkTargetExists);
    seed = combine(seed, item.symlinkTargetIsDirectory);
    seed = combine(seed, item.symlinkTargetIsPackage);
    seed = combine(seed, item.isSpecialFile);
    seed = combine(seed, item.size);
    // Equal QDateTimes mean the same instant, so the milliseconds agree with the comparison.
    seed = combine(seed, item.dateModified.toMSecsSinceEpoch());
    seed = combine(seed, item.remotePermissions ? 1 : 0);
    if (item.remotePermissions)
        seed = combine(seed, *item.remotePermissions);
    seed = combine(seed, item.isDownloadedFromInternet);
    seed = combine(seed, item.posixPermissions ? 1 : 0);
    if (item.posixPermissions)
        seed = combine(seed, *item.posixPermissions);
    seed = combine(seed, item.symlinkTargetPermissions ? 1 : 0);
    if (item.symlinkTargetPermissions)
        seed = combine(seed, *item.symlinkTargetPermissions);
    return seed;
}

QList<QUrl> urlsOf(const QList<FileItem> &items)
{
    QList<QUrl> urls;
    urls.reserve(items.size());
    for (const FileItem &item : items)
        urls << item.url();
    return urls;
}

QString posixPermissionString(quint32 mode)
{
    static constexpr quint32 masks[9] = { 0400, 0200, 0100, 0040, 0020, 0010, 0004, 0002, 0001 };
    static constexpr char letters[9] = { 'r', 'w', 'x', 'r', 'w', 'x', 'r', 'w', 'x' };
    QString text(9, QLatin1Char('-'));
    for (int i = 0; i < 9; ++i) {
        if (mode & masks[i])
            text[i] = QLatin1Char(letters[i]);
    }
    // Has to follow the loop, because the special bits overwrite the execute places. The letter's
    // case keeps the execute bit readable: 04755 gives "rwsr-xr-x", 04644 gives "rwSr--r--", and
    // 01777 ends in "t".
    if (mode & 04000)
        text[2] = QLatin1Char(mode & 0100 ? 's' : 'S');
    if (mode & 02000)
        text[5] = QLatin1Char(mode & 0010 ? 's' : 'S');
    if (mode & 01000)
        text[8] = QLatin1Char(mode & 0001 ? 't' : 'T');
    return text;
}

// Callers must lower-case the extension before looking it up. The set is built once and lives
// until the process ends, so the reference may be kept.
const QSet<QString> &archiveExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),
        QStringLiteral("tgz"), QStringLiteral("bz2"), QStringLiteral("tbz"), QStringLiteral("tbz2"),
        QStringLiteral("xz"), QStringLiteral("txz"), QStringLiteral("zst"), QStringLiteral("lz"),
        QStringLiteral("lzma"), QStringLiteral("7z"), QStringLiteral("rar"), QStringLiteral("iso"),
        QStringLiteral("cpio") };
    return extensions;
}
