#include "platform/Trash.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/NumberedName.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"
#include "platform/SourceRemoval.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString infoSuffix = QStringLiteral(".trashinfo");

QByteArray native(const QString &path)
{
    return NativeNames::encode(path);
}

// The item's path with its folder's links resolved (the item itself is not followed): the form
// the .trashinfo records and compares.
QString resolvedPath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    char buffer[PATH_MAX];
    if (::realpath(native(PathNames::parent(clean)).constData(), buffer) == nullptr)
        return clean;
    const QString folder = NativeNames::decode(buffer);
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + PathNames::lastComponent(clean);
}

bool deviceOf(const QString &path, dev_t &device)
{
    struct stat info { };
    if (::stat(native(path).constData(), &info) != 0)
        return false;
    device = info.st_dev;
    return true;
}

// Makes the trash and its two folders (0700) where missing; false when one exists as something
// other than a folder of ours or cannot be made. What it made for a trash it cannot use goes
// again: a file system that gives a new folder another owner (sshfs) would otherwise keep an
// empty trash folder from every attempt.
bool ensureTrashFolders(const QString &trash)
{
    QStringList made;
    for (const QString &path : { trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info") }) {
        const bool created = ::mkdir(native(path).constData(), 0700) == 0;
        const bool usable = created || errno == EEXIST;
        if (created)
            made.prepend(path);
        struct stat info { };
        if (!usable || ::lstat(native(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid()) {
            for (const QString &folder : std::as_const(made))
                ::rmdir(native(folder).constData());
            return false;
        }
    }
    return true;
}

QString homeTrash()
{
    // Qt answers ~/.local/share even when that folder is missing; it is made here.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    QDir().mkpath(data);
    if (!ensureTrashFolders(trash))
        throw AppError(QCoreApplication::translate("Trash", "The Trash folder %1 could not be created.").arg(trash));
    return trash;
}

// The highest folder above `folder` on the same file system: the mount's top directory.
QString topDirectoryOf(const QString &folder, dev_t device)
{
    QString top = folder;
    while (top != QLatin1String("/")) {
        dev_t above = 0;
        if (!deviceOf(PathNames::parent(top), above) || above != device)
            break;
        top = PathNames::parent(top);
    }
    return top;
}

QString topDirectoryTrash(const QString &top)
{
    const QString base = top == QLatin1String("/") ? QString() : top;
    const QString uid = QString::number(::getuid());
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat info { };
    // An administrator's shared ".Trash" counts only when it is a real, sticky folder.
    if (::lstat(native(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + uid;
        if (ensureTrashFolders(mine))
            return mine;
    }
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    return ensureTrashFolders(own) ? own : QString();
}

// The folder against which a trash's relative "Path" values are read, or empty for the home trash.
QString topDirectoryForTrash(const QString &trash)
{
    const QString name = PathNames::lastComponent(trash);
    if (name.startsWith(QStringLiteral(".Trash-")))
        return PathNames::parent(trash);
    if (PathNames::lastComponent(PathNames::parent(trash)) == QLatin1String(".Trash"))
        return PathNames::parent(PathNames::parent(trash));
    return {};
}

// What a .trashinfo written for the item at the resolved path holds before its date.
QByteArray infoHead(const QString &trash, const QString &resolved)
{
    QString recorded = resolved;
    const QString top = topDirectoryForTrash(trash);
    if (!top.isEmpty() && top != QLatin1String("/") && resolved.startsWith(top + QLatin1Char('/')))
        recorded = resolved.mid(top.size() + 1);
    else if (top == QLatin1String("/"))
        recorded = resolved.mid(1);
    return "[Trash Info]\nPath=" + native(recorded).toPercentEncoding("/") + "\nDeletionDate=";
}

// The date as a .trashinfo of ours gives it, in local time; in `dateShape` each 'd' is a digit.
const QString dateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
constexpr QByteArrayView dateShape = "dddd-dd-ddTdd:dd:dd";

QByteArray infoText(const QString &trash, const QString &resolved)
{
    return infoHead(trash, resolved) + QDateTime::currentDateTime().toString(dateFormat).toLatin1() + '\n';
}

// How a .trashinfo's text stands to what this app writes for one item (`head`, then a date and a
// line end): the whole of it, or a strict beginning of it (a write cut short), or neither (another
// program's entry, or one changed since).
enum class Written { whole, cutShort, other };

Written writtenAs(QByteArrayView text, QByteArrayView head)
{
    if (text.size() <= head.size())
        return head.startsWith(text) ? Written::cutShort : Written::other;
    if (!text.startsWith(head))
        return Written::other;
    const QByteArrayView date = text.sliced(head.size());
    const qsizetype shaped = std::min(date.size(), dateShape.size());
    for (qsizetype i = 0; i < shaped; ++i) {
        const bool fits = dateShape[i] == 'd' ? date[i] >= '0' && date[i] <= '9' : date[i] == dateShape[i];
        if (!fits)
            return Written::other;
    }
    if (date.size() <= dateShape.size())
        return Written::cutShort;
    const bool whole = date.size() == dateShape.size() + 1 && date.back() == '\n'
        && QDateTime::fromString(QString::fromLatin1(date.first(dateShape.size())), dateFormat).isValid();
    return whole ? Written::whole : Written::other;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes `text` as a new file at `path`, synced when `sync`; false with errno EEXIST when the name
// is taken.
bool writeNewFile(const QString &path, const QByteArray &text, bool sync)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written
        = ::write(fd, text.constData(), size_t(text.size())) == text.size() && (!sync || ::fsync(fd) == 0);
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(native(path).constData());
        errno = error;
    }
    return written;
}

struct TrashFolder {
    QString path;
    bool byCopy = false; // on another file system than the item
};

TrashFolder trashFolderFor(const QString &resolved)
{
    const QString home = homeTrash();
    const QString folder = PathNames::parent(resolved);
    dev_t itemDevice = 0;
    dev_t homeDevice = 0;
    if (!deviceOf(folder, itemDevice))
        throw AppError(systemErrorText(errno));
    if (!deviceOf(home, homeDevice) || itemDevice == homeDevice)
        return { home, false };
    const QString trash = topDirectoryTrash(topDirectoryOf(folder, itemDevice));
    // A mount where no trash can be made (read-only media) falls back to the home trash; the move
    // there is then a copy followed by removal, never a plain delete.
    return trash.isEmpty() ? TrashFolder { home, true } : TrashFolder { trash, false };
}

// The name an item called `name` gets in a trash, before any number: "<name>.trashinfo" must fit in
// a name too, so a long name is shortened (leaving room for a number); the .trashinfo keeps the
// whole original path.
QString reservedBase(const QString &name)
{
    const qsizetype room = NativeNames::maximumNameBytes - QByteArray(".trashinfo").size();
    return NativeNames::encode(name).size() > room ? NativeNames::cutToBytes(name, room - 12) : name;
}

// Picks a free name in `trash` for the item at the resolved path and writes the .trashinfo there;
// durable only once `sync` is done.
Trash::Reservation reserveInFolder(const QString &resolved, const TrashFolder &trash, bool sync)
{
    const QByteArray text = infoText(trash.path, resolved);
    const QString name = PathNames::lastComponent(resolved);
    const QString base = reservedBase(name);
    for (int number = 1;; ++number) {
        const QString candidate = number == 1 ? base : numberedName(base, number);
        const QString infoPath = trash.path + QStringLiteral("/info/") + candidate + infoSuffix;
        const QString trashPath = trash.path + QStringLiteral("/files/") + candidate;
        // An item without its .trashinfo (another program's half-done move): not our name. Passed
        // over before a .trashinfo is written for it, which a crash would leave naming that item as
        // ours; looked at again after, for one that arrived in between.
        struct stat info { };
        if (::lstat(native(trashPath).constData(), &info) == 0)
            continue;
        if (!writeNewFile(infoPath, text, sync)) {
            if (errno == EEXIST)
                continue;
            throw AppError(QCoreApplication::translate("Trash", "The Trash entry for %1 could not be written: %2")
                               .arg(NativeNames::displayed(name), systemErrorText(errno)));
        }
        if (::lstat(native(trashPath).constData(), &info) == 0) {
            ::unlink(native(infoPath).constData());
            continue;
        }
        if (sync)
            syncFolder(trash.path + QStringLiteral("/info"));
        return { trashPath, infoPath, trash.byCopy ? NoReplaceMove::sidecarFor(trashPath) : QString() };
    }
}

// A .trashinfo holds a header, one path and a date: a few kilobytes even for the longest path.
constexpr qsizetype infoSizeLimit = 64 << 10;

// A .trashinfo's text with what fstat said of the file it was read from.
struct InfoText {
    QByteArray text;
    struct stat file;
};

// The text of the .trashinfo at `path`; none unless it is a regular file within the size limit.
// The trash of a removable disk is written by whoever prepared the disk: a pipe there would hold
// the open for ever, and a huge file would be read whole.
std::optional<InfoText> infoFileText(const QString &path)
{
    const UniqueFd file(::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat info { };
    if (!file.isValid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > infoSizeLimit)
        return std::nullopt;
    // One byte more than the limit tells a file that grew since the fstat.
    QByteArray text(infoSizeLimit + 1, Qt::Uninitialized);
    qsizetype length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + length, size_t(text.size() - length));
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            return std::nullopt;
        length += got > 0 ? got : 0;
    }
    if (length > infoSizeLimit)
        return std::nullopt;
    text.truncate(length);
    return InfoText { text, info };
}

// An entry of a trash with the text it was read from (none when its .trashinfo is not a regular
// file within the size limit).
struct InfoFile {
    Trash::Entry entry;
    std::optional<InfoText> read;
};

InfoFile readEntry(const QString &trash, const QString &infoPath)
{
    InfoFile file;
    Trash::Entry &entry = file.entry;
    entry.infoPath = infoPath;
    const QString name = PathNames::lastComponent(infoPath).chopped(infoSuffix.size());
    entry.trashPath = trash + QStringLiteral("/files/") + name;
    struct stat info { };
    entry.itemPresent = ::lstat(native(entry.trashPath).constData(), &info) == 0;
    file.read = infoFileText(infoPath);
    if (!file.read)
        return file;
    for (const QByteArray &line : file.read->text.split('\n')) {
        if (line.startsWith("Path=")) {
            const QString recorded = NativeNames::decode(QByteArray::fromPercentEncoding(line.mid(5)));
            const QString top = topDirectoryForTrash(trash);
            entry.originalPath = recorded.startsWith(QLatin1Char('/')) || top.isEmpty()
                ? recorded
                : (top == QLatin1String("/") ? QString() : top) + QLatin1Char('/') + recorded;
        } else if (line.startsWith("DeletionDate=")) {
            entry.deletionDate = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
        }
    }
    return file;
}

QList<InfoFile> infoFilesIn(const QString &trash)
{
    QList<InfoFile> files;
    const QString info = trash + QStringLiteral("/info");
    DIR *folder = ::opendir(native(info).constData());
    if (!folder)
        return files;
    while (const dirent *found = ::readdir(folder)) {
        const QString name = NativeNames::decode(found->d_name);
        if (name.size() > infoSuffix.size() && name.endsWith(infoSuffix))
            files.append(readEntry(trash, info + QLatin1Char('/') + name));
    }
    ::closedir(folder);
    return files;
}

// Removes the .trashinfo at `path` while it is still the file `read` was read from, unchanged.
bool removeInfoFileAsRead(const QString &path, const struct stat &read)
{
    struct stat now { };
    return ::lstat(native(path).constData(), &now) == 0 && now.st_dev == read.st_dev && now.st_ino == read.st_ino
        && now.st_size == read.st_size && now.st_mtim.tv_sec == read.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec && ::unlink(native(path).constData()) == 0;
}

} // namespace

namespace Trash {

QString folderFor(const QString &path)
{
    return trashFolderFor(resolvedPath(path)).path;
}

Reservation reserve(const QString &path)
{
    SourceRemoval::require(path);
    const QString resolved = resolvedPath(path);
    return reserveInFolder(resolved, trashFolderFor(resolved), true);
}

QList<BatchItem> reserveAll(const QStringList &paths)
{
    QList<BatchItem> items;
    QHash<dev_t, QString> trashes;
    // Items of one folder share its removal check, its resolved path and its trash: each is
    // looked up once per folder, the trash only once an item of the folder may go.
    struct Folder {
        SourceRemoval::FolderCheck removal;
        QString resolved;
        std::optional<TrashFolder> trash;
    };
    QHash<QString, Folder> folders;
    for (const QString &path : paths) {
        BatchItem item;
        struct stat info { };
        if (::lstat(native(path).constData(), &info) != 0) {
            item.error = systemErrorText(errno);
            items.append(item);
            continue;
        }
        try {
            const QString clean = QDir::cleanPath(path);
            const QString parent = PathNames::parent(clean);
            auto folder = folders.find(parent);
            if (folder == folders.end())
                folder = folders.insert(parent, { SourceRemoval::checkFolder(parent), {}, std::nullopt });
            SourceRemoval::require(clean, folder->removal);
            if (!folder->trash) {
                const QString first = resolvedPath(clean);
                folder->trash = trashFolderFor(first);
                folder->resolved = PathNames::parent(first);
            }
            const QString resolved = (folder->resolved == QLatin1String("/") ? QString() : folder->resolved)
                + QLatin1Char('/') + PathNames::lastComponent(clean);
            item.place = reserveInFolder(resolved, *folder->trash, false);
            dev_t device = 0;
            const QString infoFolder = PathNames::parent(item.place.infoPath);
            if (deviceOf(infoFolder, device))
                trashes.insert(device, infoFolder);
        } catch (const AppError &error) {
            item.error = error.message();
        }
        items.append(item);
    }
    // One barrier per file system: every .trashinfo of the batch and its folder entry are on disk.
    for (const QString &info : std::as_const(trashes)) {
        const int fd = ::open(native(info).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (synced)
            continue;
        for (BatchItem &item : items) {
            if (item.error.isEmpty() && PathNames::parent(item.place.infoPath) == info) {
                release(item.place);
                item.error = systemErrorText(error);
            }
        }
    }
    return items;
}

void renameAllInto(QList<BatchItem> &items, const QStringList &paths)
{
    QSet<QString> folders;
    for (qsizetype i = 0; i < items.size(); ++i) {
        BatchItem &item = items[i];
        if (!item.error.isEmpty() || !item.place.sidecarPath.isEmpty())
            continue;
        const QString &path = paths.at(i);
        if (renameNoReplace(native(path).constData(), native(item.place.trashPath).constData()) == 0) {
            folders << PathNames::parent(item.place.trashPath) << PathNames::parent(path);
            continue;
        }
        if (errno == EXDEV) {
            // The trash's device could not be told apart beforehand: copy, then remove.
            try {
                moveInto(item.place, path);
                continue;
            } catch (const AppError &error) {
                item.error = error.message();
                continue;
            }
        }
        item.error = systemErrorText(errno);
        release(item.place);
    }
    // The barrier for the batch's renames: each folder that gained or lost an entry, once.
    for (const QString &folder : std::as_const(folders))
        syncFolder(folder);
}

void release(const Reservation &reservation)
{
    if (::unlink(native(reservation.infoPath).constData()) == 0)
        syncFolder(PathNames::parent(reservation.infoPath));
}

NoReplaceMove::Outcome renameOrCopyInto(const Reservation &reservation, const QString &path)
{
    try {
        return NoReplaceMove::renameOrCopy(path, reservation.trashPath, {}, reservation.sidecarPath);
    } catch (const AppError &) {
        release(reservation);
        throw;
    }
}

void moveInto(const Reservation &reservation, const QString &path)
{
    // Once the copy is whole in the trash with its .trashinfo, a failed removal keeps both.
    if (renameOrCopyInto(reservation, path) == NoReplaceMove::Outcome::Copied)
        NoReplaceMove::removeTree(path);
}

QString moveToTrash(const QString &path)
{
    struct stat info { };
    if (::lstat(native(path).constData(), &info) != 0)
        throw AppError(systemErrorText(errno));
    const Reservation reservation = reserve(path);
    moveInto(reservation, path);
    return reservation.trashPath;
}

void restore(const QString &trashPath, const QString &destination)
{
    NoReplaceMove::move(trashPath, destination);
    const QString infoPath = infoPathFor(trashPath);
    if (!infoPath.isEmpty() && ::unlink(native(infoPath).constData()) == 0)
        syncFolder(PathNames::parent(infoPath));
}

QString infoPathFor(const QString &trashPath)
{
    const QString files = PathNames::parent(trashPath);
    if (PathNames::lastComponent(files) != QLatin1String("files"))
        return {};
    const QString infoPath
        = PathNames::parent(files) + QStringLiteral("/info/") + PathNames::lastComponent(trashPath) + infoSuffix;
    struct stat info { };
    return ::lstat(native(infoPath).constData(), &info) == 0 ? infoPath : QString();
}

bool holdsItemFrom(const QString &trashPath, const QString &originalPath)
{
    const QString infoPath = infoPathFor(trashPath);
    return !infoPath.isEmpty()
        && readEntry(PathNames::parent(PathNames::parent(trashPath)), infoPath).entry.originalPath
        == resolvedPath(originalPath);
}

QList<Entry> entriesFor(const QString &originalPath)
{
    const QString resolved = resolvedPath(originalPath);
    QList<Entry> entries;
    for (const InfoFile &file : infoFilesIn(folderFor(resolved))) {
        if (file.entry.originalPath == resolved)
            entries.append(file.entry);
    }
    return entries;
}

int removeOrphanedReservations(const QStringList &originalPaths, const QDateTime &since)
{
    // Per trash: what a reservation writes for each path before its date, and the paths by the
    // name a reservation for them takes.
    struct Reserved {
        QHash<QString, QByteArray> heads;
        QHash<QString, QStringList> pathsByBase;
    };
    QHash<QString, Reserved> reservedByTrash;
    for (const QString &path : originalPaths) {
        try {
            const QString resolved = resolvedPath(path);
            const QString trash = folderFor(resolved);
            Reserved &reserved = reservedByTrash[trash];
            reserved.heads.insert(resolved, infoHead(trash, resolved));
            reserved.pathsByBase[reservedBase(PathNames::lastComponent(resolved))].append(resolved);
        } catch (const AppError &) {
        }
    }
    // A file's times may lag the clock by a tick: a second's grace.
    const qint64 earliest = since.toSecsSinceEpoch() - 1;
    int removed = 0;
    for (auto trash = reservedByTrash.cbegin(); trash != reservedByTrash.cend(); ++trash) {
        const auto ours = [&](const InfoFile &file) {
            const QByteArray &text = file.read->text;
            // A whole entry recording one of the paths, as a reservation writes it.
            const auto head = trash->heads.constFind(file.entry.originalPath);
            if (head != trash->heads.cend() && writtenAs(text, *head) == Written::whole)
                return true;
            // One cut short names no path: it bears a name a reservation for one of the paths
            // takes, was written since the operation began, and is a beginning of what that
            // reservation writes.
            if (file.read->file.st_mtim.tv_sec < earliest)
                return false;
            const QString name = PathNames::lastComponent(file.entry.trashPath);
            for (auto base = trash->pathsByBase.cbegin(); base != trash->pathsByBase.cend(); ++base) {
                if (!isNameOrNumbered(name, base.key()))
                    continue;
                for (const QString &path : base.value()) {
                    if (writtenAs(text, trash->heads.value(path)) == Written::cutShort)
                        return true;
                }
            }
            return false;
        };
        int removedHere = 0;
        for (const InfoFile &file : infoFilesIn(trash.key())) {
            // The name is checked again just before it goes: a file put there since it was read
            // is not the one judged.
            if (!file.entry.itemPresent && file.read && ours(file)
                && removeInfoFileAsRead(file.entry.infoPath, file.read->file))
                ++removedHere;
        }
        if (removedHere > 0)
            syncFolder(trash.key() + QStringLiteral("/info"));
        removed += removedHere;
    }
    return removed;
}

} // namespace Trash
