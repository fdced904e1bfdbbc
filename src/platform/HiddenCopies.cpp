#include "platform/HiddenCopies.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/FileAccess.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/NumberedName.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"
#include "platform/SidecarWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

const QString sidecarSuffix = QStringLiteral(".sidecar");
const QString rewriteSuffix = QStringLiteral(".rewrite");
const QString progressSuffix = QStringLiteral(".progress");
const QString putBackSuffix = QStringLiteral(".putback");
const QString privateCopySuffix = QStringLiteral(".old");
// Longer than any record the app writes: three paths and a few numbers.
constexpr qint64 largestRecordBytes = 4 * PATH_MAX;

// The records this process holds, by file name: a clean-up running beside a save leaves them.
std::mutex liveMutex;
QSet<QString> liveRecords;

void setLive(const QString &name, bool live)
{
    std::lock_guard lock(liveMutex);
    if (live)
        liveRecords.insert(name);
    else
        liveRecords.remove(name);
}

bool isLive(const QString &name)
{
    std::lock_guard lock(liveMutex);
    return liveRecords.contains(name);
}

QByteArray native(const QString &path)
{
    return NativeNames::encode(path);
}

bool syncFolder(const QString &folder)
{
    const UniqueFd handle(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return handle.isValid() && ::fsync(handle.get()) == 0;
}

// The folder of this user's records, made (and its making synced) when missing.
QString ownRecordsFolder()
{
    const QString application = AppPaths::applicationFolder();
    const QString folder = HiddenCopies::recordsFolder(application);
    if (::mkdir(native(folder).constData(), 0700) == 0) {
        syncFolder(application);
    } else if (errno != EEXIST) {
        throw AppError(QCoreApplication::translate("HiddenCopies", "The folder %1 could not be created: %2")
                           .arg(folder, systemErrorText(errno)));
    }
    return folder;
}

// The mount point of the file system that holds `path` (links resolved); empty when none can be
// told (no mount table), which every later look-up then matches.
QByteArray mountPointOf(const QByteArray &path, const MountTable &table)
{
    char resolved[PATH_MAX];
    struct stat info { };
    if (!::realpath(path.constData(), resolved) || ::stat(resolved, &info) != 0)
        return {};
    const std::optional<MountEntry> mount = table.mountHolding(QByteArray(resolved), info.st_dev);
    return mount ? mount->mountPoint : QByteArray();
}

// Writes `fields` as a new record, synced with its folder when `durability` asks; gives its path.
QString writeRecord(const QList<QByteArray> &fields, const QString &suffix, const QString &savedFile,
    HiddenCopies::Durability durability = HiddenCopies::Durability::synced)
{
    const auto fail = [&](int error) {
        throw AppError(QCoreApplication::translate("HiddenCopies", "The hidden copy of “%1” could not be recorded: %2")
                           .arg(QFileInfo(savedFile).fileName(), systemErrorText(error)));
    };
    QString folder;
    try {
        folder = ownRecordsFolder();
    } catch (const AppError &error) {
        throw AppError(QCoreApplication::translate("HiddenCopies", "The hidden copy of “%1” could not be recorded: %2")
                           .arg(QFileInfo(savedFile).fileName(), error.message()));
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
    const QString path = folder + QLatin1Char('/') + name;
    QByteArray contents;
    for (const QByteArray &field : fields)
        contents += field + '\0';
    setLive(name, true);
    const UniqueFd file(::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isValid()) {
        const int error = errno;
        setLive(name, false);
        fail(error);
    }
    int error = 0;
    for (qsizetype written = 0; !error && written < contents.size();) {
        const ssize_t now = ::write(file.get(), contents.constData() + written, size_t(contents.size() - written));
        if (now > 0)
            written += now;
        else if (now == 0 || errno != EINTR)
            error = now == 0 ? EIO : errno;
    }
    const bool synced = durability == HiddenCopies::Durability::synced;
    if (!error && synced && ::fsync(file.get()) != 0)
        error = errno;
    if (!error && synced && !syncFolder(folder))
        error = errno;
    if (error) {
        ::unlink(native(path).constData());
        setLive(name, false);
        fail(error);
    }
    return path;
}

void dropRecord(const QString &record)
{
    ::unlink(native(record).constData());
    setLive(QFileInfo(record).fileName(), false);
}

// The progress a rewrite's record keeps beside it, and the mark of its put-back.
QString progressPathOf(const QString &record)
{
    return record.chopped(rewriteSuffix.size()) + progressSuffix;
}

QString putBackPathOf(const QString &record)
{
    return record.chopped(rewriteSuffix.size()) + putBackSuffix;
}

bool isGone(const QByteArray &path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) != 0 && errno == ENOENT;
}

// Whether what a record names can be looked at now.
enum class Reach {
    here, // on the recorded file system
    absent, // that file system is not mounted where it was (or cannot be examined): keep the record
    gone, // the file system is there, the path is not: nothing of it is left
};

Reach reachOf(const QByteArray &path, const QByteArray &mountPoint, const MountTable &table)
{
    const bool mounted = mountPoint.isEmpty()
        || std::any_of(table.entries().cbegin(), table.entries().cend(),
            [&](const MountEntry &entry) { return entry.mountPoint == mountPoint; });
    if (!mounted)
        return Reach::absent;
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return errno == ENOENT || errno == ENOTDIR ? Reach::gone : Reach::absent;
    // No mount point was known when the record was made: the path itself is all there is to go by.
    if (mountPoint.isEmpty())
        return Reach::here;
    return mountPointOf(QByteArray(resolved), table) == mountPoint ? Reach::here : Reach::absent;
}

// A file the records name, opened for reading: a regular file, never through a link, and without
// waiting on a FIFO or a device put there in its place.
UniqueFd openRegular(const QByteArray &path)
{
    UniqueFd file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    if (file.isValid() && (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        file.reset();
        errno = EINVAL;
    }
    return file;
}

QList<QByteArray> readFields(const QString &record)
{
    const UniqueFd file = openRegular(native(record));
    if (!file.isValid())
        return {};
    QByteArray contents(largestRecordBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < contents.size()) {
        const ssize_t now = ::read(file.get(), contents.data() + got, size_t(contents.size() - got));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            break;
        got += now;
    }
    if (got > largestRecordBytes)
        return {};
    contents.truncate(got);
    QList<QByteArray> fields = contents.split('\0');
    // Every field ends in a NUL: a whole record ends in an empty piece.
    if (fields.isEmpty() || !fields.last().isEmpty())
        return {};
    fields.removeLast();
    return fields;
}

// The copies a record may name. The app's private copies lie in its records folder; every other
// copy is a hidden one beside a user's file, and bears that name.
bool isPrivateCopy(const QByteArray &path, const QString &recordsFolder)
{
    const QString decoded = NativeNames::decode(path);
    return PathNames::parent(decoded) == recordsFolder && decoded.endsWith(privateCopySuffix);
}

bool isHiddenCopyName(const QByteArray &path)
{
    const QString name = PathNames::lastComponent(NativeNames::decode(path));
    return name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".corvalent-"));
}

// "<name> (before the interrupted save).<extension>", cut to fit one name with room for a number:
// the name first, and the extension too when it alone would leave no room for the name.
QString besideName(const QString &name)
{
    const QString extension = PathNames::extension(name);
    QString ending = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const QString stem = name.chopped(ending.size());
    const QString pattern = QCoreApplication::translate("HiddenCopies", "%1 (before the interrupted save)");
    const qsizetype room = NativeNames::maximumNameBytes - native(pattern.arg(QString())).size() - 12;
    const qsizetype stemBytes = native(stem).size();
    ending = NativeNames::cutToBytes(ending, std::min(native(ending).size(), std::max(room - stemBytes, room / 2)));
    return pattern.arg(NativeNames::cutToBytes(stem, room - native(ending).size())) + ending;
}

// The folder that held `file`, or the nearest one above it that is still there (one renamed since).
QString nearestFolderOf(const QString &file)
{
    QString folder = PathNames::parent(file);
    struct stat info { };
    while ((::stat(native(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) && folder.size() > 1)
        folder = PathNames::parent(folder);
    return folder;
}

// Whether the open `there` is the file `old` (another name of it) or holds the very same bytes.
bool holdsTheseBytes(int there, int old)
{
    struct stat thereInfo { };
    struct stat oldInfo { };
    if (::fstat(there, &thereInfo) == 0 && ::fstat(old, &oldInfo) == 0 && thereInfo.st_dev == oldInfo.st_dev
        && thereInfo.st_ino == oldInfo.st_ino)
        return true;
    return FileAccess::sameFrom(there, old);
}

// A copy of the open `old` in the new hidden file `path` of the recorded `file`, recorded, with
// `permissions` and synced; removed on failure. Throws AppError.
void fillCopy(
    std::optional<HiddenCopies::Sidecar> &record, const QString &path, const QString &file, int old, mode_t permissions)
{
    record.emplace(path, file);
    const QByteArray native = NativeNames::encode(path);
    const UniqueFd made(::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    int error = made.isValid() ? 0 : errno;
    if (!error && ::lseek(old, 0, SEEK_SET) != 0)
        error = errno;
    if (!error)
        error = FileAccess::copyRest(old, made.get());
    if (!error && (::fchmod(made.get(), permissions & 0777) != 0 || ::fsync(made.get()) != 0))
        error = errno;
    if (error) {
        ::unlink(native.constData());
        throw AppError(systemErrorText(error));
    }
}

// The old bytes of the recorded `file` (open in `old`, at `copy`) put in `folder` under
// besideName(), numbered when taken, with `permissions`. A lasting copy, which lies on the file's
// disk already, gets that name as a second one: it stays under its own until its record is gone,
// so that a start cut in between finds it as it was (a disk without second names gets a copy). A
// private one is copied into a hidden file there, recorded, synced and only then named, so no cut
// leaves a part of it under that name. A name that already holds these very bytes is the one an
// earlier start made before it was cut; one holding other bytes is left as it is. Gives the path;
// throws AppError.
QString keepBeside(
    const QString &file, const QString &folder, const QByteArray &copy, int old, bool lasting, mode_t permissions)
{
    const QString base = besideName(PathNames::lastComponent(file));
    const QString filling = PathNames::child(folder,
        NativeNames::decode(SidecarWrite::sidecarName(native(PathNames::lastComponent(file)), u"interrupted-save")));
    std::optional<HiddenCopies::Sidecar> fillRecord;
    bool linking = lasting;
    if (!linking)
        fillCopy(fillRecord, filling, file, old, permissions);
    const auto dropFilling = [&] {
        if (!linking)
            ::unlink(native(filling).constData());
    };
    for (int number = 1;;) {
        const QString beside = PathNames::child(folder, number == 1 ? base : numberedName(base, number));
        const QByteArray target = native(beside);
        if ((linking ? ::link(copy.constData(), target.constData())
                     : renameNoReplace(native(filling).constData(), target.constData()))
            == 0) {
            syncFolder(folder);
            return beside;
        }
        const int error = errno;
        if (error == EEXIST) {
            if (const UniqueFd there = openRegular(target); there.isValid() && holdsTheseBytes(there.get(), old)) {
                dropFilling();
                return beside;
            }
            // Taken: the next number.
            ++number;
            continue;
        }
        if (linking && (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV)) {
            // No second names here: a copy, under the same number.
            linking = false;
            fillCopy(fillRecord, filling, file, old, permissions);
            continue;
        }
        dropFilling();
        throw AppError(systemErrorText(error));
    }
}

// Writes the old bytes (the open `old`) over the open `file` from its start, cuts it to their
// length and syncs it: marked first (RewriteProgress::markPutBack), so that a later start can
// finish it. When even the mark cannot be made (a full disk), the bytes go back without it: a
// put-back cut then counts as a change since, and the old bytes go beside the file. Gives 0 or an
// errno.
int putOldBytesBack(const QString &mark, int file, int old)
{
    RewriteProgress::markPutBack(mark, file);
    if (::lseek(file, 0, SEEK_SET) != 0 || ::lseek(old, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = FileAccess::copyRest(old, file))
        return error;
    const off_t end = ::lseek(file, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(file, end) != 0 || ::fsync(file) != 0)
        return errno;
    return 0;
}

// A rewrite's record: "rewrite", file, device, inode, mount point, copy, keep.
struct RewriteRecord {
    QByteArray file;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray mountPoint;
    QByteArray copy;
    bool lasting = false;
    QString progress;
    QString putBack;
};

std::optional<RewriteRecord> rewriteRecordOf(const QList<QByteArray> &fields, const QString &record)
{
    if (fields.size() != 7 || fields[0] != "rewrite" || (fields[6] != "0" && fields[6] != "1"))
        return std::nullopt;
    bool deviceRead = false;
    bool inodeRead = false;
    RewriteRecord read { fields[1], fields[2].toULongLong(&deviceRead), fields[3].toULongLong(&inodeRead), fields[4],
        fields[5], fields[6] == "1", progressPathOf(record), putBackPathOf(record) };
    const QString file = NativeNames::decode(read.file);
    const QString copy = NativeNames::decode(read.copy);
    const bool copyInPlace = read.lasting
        ? isHiddenCopyName(read.copy) && PathNames::parent(copy) == PathNames::parent(file)
        : isPrivateCopy(read.copy, PathNames::parent(record));
    if (!deviceRead || !inodeRead || !file.startsWith(QLatin1Char('/')) || !copyInPlace)
        return std::nullopt;
    return read;
}

// At most so many entries of a folder are looked through for one of them renamed.
constexpr int largestFolderLookedThrough = 10000;

// Where a rename of one folder on the recorded path, within its own folder, left the rewritten
// file: the siblings of the first folder no longer there are looked into for the same file (its
// device and inode) or, for a lasting copy, for that copy by its name. Gives the record with its
// paths there, or none. Cheap: one listing and a look or two per entry; a folder moved elsewhere,
// or renamed together with another on the path, is not found.
std::optional<RewriteRecord> afterAFolderRename(const RewriteRecord &record)
{
    const QString file = NativeNames::decode(record.file);
    const QString above = nearestFolderOf(file);
    // The file's own folder is there: it is the file that is gone, not a folder.
    if (above == PathNames::parent(file) || !file.startsWith(above))
        return std::nullopt;
    // Below the renamed folder: the rest of the path to the file, and the copy's name.
    const QString below = file.mid(above.size() + (above.endsWith(QLatin1Char('/')) ? 0 : 1));
    const qsizetype slash = below.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const QString rest = below.mid(slash + 1);
    const QString copyName = PathNames::lastComponent(NativeNames::decode(record.copy));
    const UniqueFd handle(::open(native(above).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *listing = handle.isValid() ? ::fdopendir(::dup(handle.get())) : nullptr;
    if (!listing)
        return std::nullopt;
    std::optional<RewriteRecord> found;
    int looked = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (++looked > largestFolderLookedThrough)
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        const QString there = PathNames::child(above, NativeNames::decode(name)) + QLatin1Char('/') + rest;
        struct stat info { };
        const bool sameFile = ::lstat(native(there).constData(), &info) == 0 && S_ISREG(info.st_mode)
            && quint64(info.st_ino) == record.inode
            && (quint64(info.st_dev) == record.device || !record.mountPoint.isEmpty());
        const QString copyThere = PathNames::child(PathNames::parent(there), copyName);
        if (sameFile
            || (record.lasting && ::lstat(native(copyThere).constData(), &info) == 0 && S_ISREG(info.st_mode))) {
            found = record;
            found->file = native(there);
            if (record.lasting)
                found->copy = native(copyThere);
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// Settles a rewrite that did not finish (see HiddenCopies::Rewrite); gives whether the record is
// done with. What the user is to be told goes to `notices`; a lasting copy whose old bytes were
// given a name beside the file goes to `afterRecords`, to be removed once the records are.
bool settleRewrite(const RewriteRecord &recorded, const MountTable &table, QSet<QByteArray> &keptCopies,
    QStringList &notices, QList<QByteArray> &afterRecords)
{
    // A private copy goes only once the file is whole: without it there is nothing left to do.
    if (!recorded.lasting && isGone(recorded.copy))
        return true;
    const QString recordedPath = NativeNames::decode(recorded.file);
    const auto waitFor = [&](const QString &notice) {
        if (!notice.isEmpty())
            notices << notice;
        keptCopies.insert(recorded.copy);
        return false;
    };
    const Reach reach = reachOf(recorded.file, recorded.mountPoint, table);
    if (reach == Reach::absent)
        return waitFor({});
    // The file and a lasting copy beside it go together when a folder above them is renamed.
    const std::optional<RewriteRecord> moved = reach == Reach::gone ? afterAFolderRename(recorded) : std::nullopt;
    const RewriteRecord &record = moved ? *moved : recorded;
    const QString path = NativeNames::decode(record.file);
    const QString copyShown = NativeNames::displayed(NativeNames::decode(record.copy));
    const UniqueFd old = openRegular(record.copy);
    if (!old.isValid()) {
        if (errno == EINVAL) {
            // Not a copy the app made: nothing of it is touched.
            return true;
        }
        // A lasting copy is never removed while its record is there: the user moved or removed it.
        if (record.lasting && (errno == ENOENT || errno == ENOTDIR)) {
            if (!RewriteProgress::wroteNothing(record.progress)) {
                notices << QCoreApplication::translate("HiddenCopies",
                    "A save of “%1” was cut short, and its backup “%2” is no longer there: it was moved, renamed or "
                    "removed since. The file itself, under whatever name it has now, may be left half-written; the "
                    "backup, wherever it is, holds its contents from before the save.")
                               .arg(NativeNames::displayed(recordedPath),
                                   NativeNames::displayed(NativeNames::decode(recorded.copy)));
            }
            return true;
        }
        return waitFor(QCoreApplication::translate("HiddenCopies",
            "A save of “%1” was cut short, and its contents from before the save in “%2” cannot be read now (%3). The "
            "next start tries again.")
                           .arg(NativeNames::displayed(recordedPath), copyShown, systemErrorText(errno)));
    }

    // The file the record names, if its name (or a folder's rename) still leads to it: written to
    // only when it can be.
    UniqueFd opened;
    int unwritable = 0; // why the file opens for reading only
    struct stat info { };
    if (reach == Reach::here || moved) {
        opened = UniqueFd(::open(record.file.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!opened.isValid() && (errno == EROFS || errno == EACCES || errno == EPERM || errno == ETXTBSY)) {
            unwritable = errno;
            opened = UniqueFd(::open(record.file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        }
        const int error = opened.isValid() ? (::fstat(opened.get(), &info) == 0 ? 0 : errno) : errno;
        if (error && error != ENOENT && error != ENOTDIR && error != ELOOP)
            return waitFor(QCoreApplication::translate("HiddenCopies",
                "A save of “%1” was cut short, and the file cannot be examined now (%2). Its contents from before the "
                "save are kept in “%3”, and the next start tries again.")
                               .arg(NativeNames::displayed(path), systemErrorText(error), copyShown));
        if (error)
            opened.reset();
    }
    // The same file: a disk that came back may have another device number, but not another mount.
    const bool same = opened.isValid() && S_ISREG(info.st_mode) && quint64(info.st_ino) == record.inode
        && (quint64(info.st_dev) == record.device || !record.mountPoint.isEmpty());
    const auto removeCopy = [&] {
        if (!record.lasting)
            ::unlink(record.copy.constData());
    };

    if (!same) {
        // Not one new byte was written: the file is whole wherever it went.
        if (RewriteProgress::wroteNothing(record.progress)) {
            removeCopy();
            return true;
        }
        const QString shown = NativeNames::displayed(recordedPath);
        try {
            const QString beside
                = keepBeside(path, nearestFolderOf(path), record.copy, old.get(), record.lasting, S_IRUSR | S_IWUSR);
            notices << QCoreApplication::translate("HiddenCopies",
                "A save of “%1” was cut short, and that name no longer leads to the file: it was moved, renamed or "
                "replaced since. The file itself, under whatever name it has now, may be left half-written. Its "
                "contents from before the save are in “%2”.")
                           .arg(shown, NativeNames::displayed(beside));
        } catch (const AppError &error) {
            return waitFor(QCoreApplication::translate("HiddenCopies",
                "A save of “%1” was cut short, and that name no longer leads to the file: it was moved, renamed or "
                "replaced since. The file itself, under whatever name it has now, may be left half-written. Its "
                "contents from before the save could not be put beside it (%2) and are kept in “%3”.")
                               .arg(shown, error.message(), copyShown));
        }
        if (record.lasting)
            afterRecords << record.copy;
        removeCopy();
        return true;
    }

    const QString shown = NativeNames::displayed(path);
    switch (RewriteProgress::stateOf(record.progress, record.putBack, opened.get(), old.get())) {
    case RewriteProgress::State::untouched:
    case RewriteProgress::State::complete:
        break;
    case RewriteProgress::State::asLeft: {
        if (const int error = unwritable ? unwritable : putOldBytesBack(record.putBack, opened.get(), old.get())) {
            return waitFor(QCoreApplication::translate("HiddenCopies",
                "A save of “%1” was cut short, and its contents from before the save could not be put back (%2). They "
                "are kept in “%3”, and the next start tries again.")
                               .arg(shown, systemErrorText(error), copyShown));
        }
        notices << QCoreApplication::translate(
            "HiddenCopies", "A save of “%1” was cut short: its contents from before the save were put back.")
                       .arg(shown);
        break;
    }
    case RewriteProgress::State::changed:
        // Changed since the cut, by another program: what it wrote stays, and so do the old bytes.
        try {
            const QString beside
                = keepBeside(path, PathNames::parent(path), record.copy, old.get(), record.lasting, info.st_mode);
            notices << QCoreApplication::translate("HiddenCopies",
                "“%1” changed after a save of it was cut short, so it was left as it is. Its contents from before "
                "the save are in “%2”.")
                           .arg(shown, NativeNames::displayed(beside));
        } catch (const AppError &error) {
            return waitFor(QCoreApplication::translate("HiddenCopies",
                "“%1” changed after a save of it was cut short, so it was left as it is. Its contents from before "
                "the save could not be put beside it (%2) and are kept in “%3”.")
                               .arg(shown, error.message(), copyShown));
        }
        if (record.lasting)
            afterRecords << record.copy;
        break;
    }
    removeCopy();
    return true;
}

bool isLastingBackupName(const QByteArray &path)
{
    return PathNames::lastComponent(NativeNames::decode(path))
        .contains(QStringLiteral(".corvalent-") + HiddenCopies::lastingBackupPurpose + QLatin1Char('-'));
}

// What the sidecar records of a start settle with: the copies that must stay (those of rewrites
// not settled yet), and whether a private copy is to be kept whatever its record says, as one a
// rewrite record that cannot be read may name.
struct SidecarSettling {
    const QString &recordsFolder;
    const MountTable &table;
    const QSet<QByteArray> &keptCopies;
    bool keepPrivateCopies = false;
};

// Settles a copy's record; gives whether it is done with. A private copy kept for a rewrite record
// that cannot be read is told in `notices`.
bool settleSidecar(const QList<QByteArray> &fields, const SidecarSettling &settling, QStringList &notices)
{
    // "sidecar", path, mount point, and "folder" for a folder's copy (a file's by default).
    const bool folderRecorded = fields.size() == 4 && fields[3] == "folder";
    if ((fields.size() != 3 && !folderRecorded) || fields[0] != "sidecar")
        return true;
    const QByteArray &path = fields[1];
    // Not a copy the app made, or a lasting one, which is never the copy a record removes: nothing
    // of it is touched.
    if (!path.startsWith('/') || (!isHiddenCopyName(path) && !isPrivateCopy(path, settling.recordsFolder))
        || isLastingBackupName(path))
        return true;
    if (settling.keptCopies.contains(path))
        return false;
    if (settling.keepPrivateCopies && isPrivateCopy(path, settling.recordsFolder)) {
        if (const UniqueFd copy = openRegular(path); copy.isValid()) {
            notices << QCoreApplication::translate("HiddenCopies",
                "A save was cut short, and its record cannot be read, so the file it was writing is not known and may "
                "be left half-written. Its contents from before the save are kept in “%1”.")
                           .arg(NativeNames::displayed(NativeNames::decode(path)));
            return false;
        }
    }
    const QByteArray folder = NativeNames::encode(PathNames::parent(NativeNames::decode(path)));
    switch (reachOf(folder, fields[2], settling.table)) {
    case Reach::absent:
        return false;
    case Reach::gone:
        return true;
    case Reach::here:
        break;
    }
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        qWarning("The hidden copy %s could not be examined: %s", path.constData(), std::strerror(errno));
        return false;
    }
    // A folder goes only when the app made a folder there (a folder's download), a file only when it
    // made a file: anything else there is not its copy.
    if (S_ISDIR(info.st_mode) != folderRecorded) {
        qWarning("The hidden copy %s is not what its record says; it is left as it is", path.constData());
        return true;
    }
    if (!folderRecorded) {
        if (::unlink(path.constData()) == 0 || errno == ENOENT)
            return true;
        qWarning("The hidden copy %s could not be removed: %s", path.constData(), std::strerror(errno));
        return false;
    }
    try {
        NoReplaceMove::removeTreeUnsynced(NativeNames::decode(path));
        return true;
    } catch (const AppError &error) {
        qWarning("The hidden copy %s could not be removed: %s", path.constData(), qPrintable(error.message()));
        return false;
    }
}

// Whether a rewrite record that is not one the app can settle was cut before its first byte: its
// rewrite never began (the record is written whole, and synced, before the file is touched).
bool isEmptyRecord(const QString &record)
{
    struct stat info { };
    return ::lstat(native(record).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// Whether the records folder is this user's own private one, as it is made: opened without
// following a link, owned by the user and closed to everyone else. Gives none when it cannot be
// told (a disk error).
std::optional<bool> isOwnPrivateFolder(const QString &folder)
{
    const UniqueFd handle(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (!handle.isValid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            return false;
        return std::nullopt;
    }
    if (::fstat(handle.get(), &info) != 0)
        return std::nullopt;
    return info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

} // namespace

namespace HiddenCopies {

QString recordsFolder(const QString &applicationFolder)
{
    return applicationFolder + QStringLiteral("/hidden-copies");
}

Sidecar::Sidecar(const QString &path, const QString &savedFile, Durability durability, CopyKind kind)
    : m_path(path)
{
    const QByteArray folder = native(PathNames::parent(path));
    QList<QByteArray> fields { "sidecar", native(path), mountPointOf(folder, MountTable::read()) };
    // A file's record keeps the fields it always had, which older versions read.
    if (kind == CopyKind::folder)
        fields << "folder";
    m_record = writeRecord(fields, sidecarSuffix, savedFile, durability);
}

Sidecar::~Sidecar()
{
    if (m_record.isEmpty())
        return;
    if (isGone(native(m_path)))
        dropRecord(m_record);
    else
        setLive(QFileInfo(m_record).fileName(), false);
}

void Sidecar::keep()
{
    dropRecord(m_record);
    m_record.clear();
}

Rewrite::Rewrite(const QString &file, const struct stat &info, const QString &copy, bool keepCopy)
    : m_copy(copy)
{
    const QByteArray path = native(file);
    m_record = writeRecord(
        { "rewrite", path, QByteArray::number(quint64(info.st_dev)), QByteArray::number(quint64(info.st_ino)),
            mountPointOf(path, MountTable::read()), native(copy), keepCopy ? "1" : "0" },
        rewriteSuffix, file);
    // Made after the record: a record without it is settled as one of nothing written yet is.
    int error = 0;
    m_progress.emplace(progressPathOf(m_record), error);
    if (error) {
        ::unlink(native(progressPathOf(m_record)).constData());
        dropRecord(m_record);
        throw AppError(QCoreApplication::translate("HiddenCopies", "The hidden copy of “%1” could not be recorded: %2")
                           .arg(QFileInfo(file).fileName(), systemErrorText(error)));
    }
}

Rewrite::~Rewrite()
{
    if (!m_record.isEmpty())
        setLive(QFileInfo(m_record).fileName(), false);
}

int Rewrite::aboutToWrite(QByteArrayView piece)
{
    return m_progress->aboutToWrite(piece);
}

int Rewrite::aboutToCut()
{
    return m_progress->aboutToCut();
}

int Rewrite::putBack(int file)
{
    const UniqueFd old = openRegular(native(m_copy));
    return old.isValid() ? putOldBytesBack(putBackPathOf(m_record), file, old.get()) : errno;
}

void Rewrite::finish()
{
    dropRecord(m_record);
    syncFolder(PathNames::parent(m_record));
    // Without their record these tell nothing; those a kill leaves go at the next start.
    ::unlink(native(progressPathOf(m_record)).constData());
    ::unlink(native(putBackPathOf(m_record)).constData());
    m_record.clear();
}

QString newPrivateCopyPath()
{
    return ownRecordsFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + privateCopySuffix;
}

QStringList removeLeftovers(const QString &applicationFolder)
{
    const QString folder = recordsFolder(applicationFolder);
    const QDir records(folder);
    struct stat there { };
    if (::lstat(native(folder).constData(), &there) != 0 && errno == ENOENT)
        return {};
    // What lies in a folder that is not the user's own private one names nothing to act on.
    const std::optional<bool> own = isOwnPrivateFolder(folder);
    if (!own) {
        qWarning("The folder %s could not be examined: %s", qPrintable(folder), std::strerror(errno));
        return {};
    }
    if (!*own) {
        return { QCoreApplication::translate("HiddenCopies",
            "Nothing that interrupted saves left was cleared: the folder “%1” that records them is not a private "
            "folder of yours (it is a link, another user's, or open to others).")
                     .arg(NativeNames::displayed(folder)) };
    }
    const MountTable table = MountTable::read();
    QSet<QByteArray> keptCopies;
    QStringList notices;
    QList<QByteArray> afterRecords;
    QStringList unreadable;
    bool removed = false;
    const auto drop = [&](const QString &record) {
        ::unlink(native(record).constData());
        removed = true;
    };
    // Rewrites first: their copies are recorded as sidecars too, and must outlast the settling.
    for (const QString &name :
        records.entryList({ QLatin1Char('*') + rewriteSuffix }, QDir::Files | QDir::Hidden | QDir::System)) {
        if (isLive(name))
            continue;
        const QString record = records.filePath(name);
        // One record that cannot be settled leaves the others to be.
        try {
            if (const std::optional<RewriteRecord> rewrite = rewriteRecordOf(readFields(record), record)) {
                if (settleRewrite(*rewrite, table, keptCopies, notices, afterRecords))
                    drop(record);
            } else if (isEmptyRecord(record)) {
                drop(record);
            } else {
                // Garbled, cut or not a file: whichever private copy it names must stay.
                unreadable << record;
            }
        } catch (const std::exception &error) {
            qWarning("The hidden copy record %s could not be settled: %s", qPrintable(name), error.what());
        }
    }
    const SidecarSettling settling { folder, table, keptCopies, !unreadable.isEmpty() };
    const qsizetype toldBefore = notices.size();
    for (const QString &name :
        records.entryList({ QLatin1Char('*') + sidecarSuffix }, QDir::Files | QDir::Hidden | QDir::System)) {
        if (isLive(name))
            continue;
        const QString record = records.filePath(name);
        try {
            // A record cut short while it was written (its copy never made), or not one of the app's,
            // goes, and nothing it names is touched.
            if (settleSidecar(readFields(record), settling, notices))
                drop(record);
        } catch (const std::exception &error) {
            qWarning("The hidden copy record %s could not be settled: %s", qPrintable(name), error.what());
        }
    }
    // A record that cannot be read stays while a private copy it may name does.
    if (notices.size() == toldBefore) {
        for (const QString &record : std::as_const(unreadable))
            drop(record);
    }
    // The progress and put-back marks of every rewrite settled, or finished while its run ended.
    for (const QString &suffix : { progressSuffix, putBackSuffix }) {
        for (const QString &name :
            records.entryList({ QLatin1Char('*') + suffix }, QDir::Files | QDir::Hidden | QDir::System)) {
            const QString record = name.chopped(suffix.size()) + rewriteSuffix;
            if (!isLive(record) && !records.exists(record))
                ::unlink(native(records.filePath(name)).constData());
        }
    }
    if (removed)
        syncFolder(folder);
    // Their records are gone for good: a start cut before these go finds them as a lasting copy
    // the user was given, beside a second name of it.
    for (const QByteArray &copy : std::as_const(afterRecords))
        ::unlink(copy.constData());
    return notices;
}

} // namespace HiddenCopies
