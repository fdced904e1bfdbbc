/*
 * Overwrites and deletes local files, but only on volumes where new data is expected to land on
 * the old blocks. approveSecureErase judges a whole selection: it resolves each item to a folder,
 * name and device, and tests each mount once for its type, data journalling and kind of disk.
 * secureDeleteItem then takes one resolved target and walks it twice through open folder
 * descriptors. The first walk records every entry in an EraseScope without changing anything; the
 * second removes entries that still match the record. A mismatch or error throws and ends the
 * walk, and what was erased by then stays erased.
 */
#include "operations/SecureErase.h"

#include "operations/OperationErrors.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <openssl/rand.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Holds no data: it gives the free functions below a tr() with its own translation context.
struct SecureErase {
    Q_DECLARE_TR_FUNCTIONS(SecureErase)
};

// Large enough to keep the disk busy, small enough to bound memory for any file size.
constexpr qint64 chunkSize = 1'048'576;

// The kernel's name of a block device ("sda1", "dm-0", "loop0"), which names its folder under
// /proc/fs/ext4.
QString blockDeviceName(const QString &sysfsRoot, unsigned int major, unsigned int minor)
{
    // The sysfs entry is a link to the device's folder, whose last component is the kernel's name:
    // 8:1 may lead to ".../block/sda/sda1" and so give "sda1". A missing link gives an empty
    // string, which dataJournalling treats as unknown.
    return QFileInfo(
        QFileInfo(sysfsRoot + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor)).canonicalFilePath())
        .fileName();
}

// unknown is kept apart from off because approveSecureErase refuses it just as it refuses on.
enum class DataJournalling { off, on, unknown };

// data=journal, whether from the mount or from the file system's default mount options, writes
// file data to the journal first, leaving copies there. Options that cannot be read are not
// taken to be safe.
DataJournalling dataJournalling(const MountEntry &mount, const SecureEraseSystem &system)
{
    const QString journalled = QStringLiteral("data=journal");
    // An option shown in the mount table settles the matter without a look at /proc.
    if (mount.superOptions.contains(journalled) || mount.mountOptions.contains(journalled))
        return DataJournalling::on;
    // ext2 has no journal, so there is nothing to look up.
    if (mount.fileSystemType == QLatin1String("ext2"))
        return DataJournalling::off;
    const QString device = blockDeviceName(system.sysfsRoot, mount.major, mount.minor);
    QFile options(system.procFsRoot + QStringLiteral("/ext4/") + device + QStringLiteral("/options"));
    if (device.isEmpty() || !options.open(QIODevice::ReadOnly))
        return DataJournalling::unknown;
    // A whole line must match, so "data=ordered" does not count as journalled.
    return QString::fromLatin1(options.readAll()).split(QLatin1Char('\n')).contains(journalled) ? DataJournalling::on
                                                                                                : DataJournalling::off;
}

// The file systems that write a file's new contents onto its old blocks, unless they journal data.
bool isInPlaceFileSystemType(const MountEntry &mount)
{
    static const QSet<QString> types { QStringLiteral("ext2"), QStringLiteral("ext3"), QStringLiteral("ext4") };
    return types.contains(mount.fileSystemType.toLower());
}

// An unreadable file gives an empty string, which matches neither "1" nor "0" in
// probeBlockDeviceMedia and so ends as unknown.
QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readLine()).trimmed();
}

} // namespace

SecureEraseMediaCache &SecureEraseMediaCache::shared()
{
    // Created on first use; the language guarantees that this happens once even when several
    // threads arrive together.
    static SecureEraseMediaCache cache;
    return cache;
}

// Gives the stored answer for a mount point or asks probe and stores the result, unknown included.
// The lock is not held while probe runs, so a slow disk query does not hold up other callers. Two
// threads may therefore probe the same mount at once, and the later insert stays.
SecureEraseMediaKind SecureEraseMediaCache::kind(
    const QByteArray &mountPoint, const std::function<SecureEraseMediaKind()> &probe)
{
    {
        std::lock_guard lock(m_lock);
        const auto found = m_values.constFind(mountPoint);
        if (found != m_values.cend())
            return *found;
    }
    const SecureEraseMediaKind probed = probe();
    std::lock_guard lock(m_lock);
    m_values.insert(mountPoint, probed);
    return probed;
}

SecureEraseMediaKind probeBlockDeviceMedia(const QString &sysfsRoot, unsigned int major, unsigned int minor)
{
    const QString link = sysfsRoot + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor);
    QString device = QFileInfo(link).canonicalFilePath();
    // Without a sysfs entry for the device number there is no disk to ask, and the caller refuses.
    if (device.isEmpty())
        return SecureEraseMediaKind::unknown;
    // A partition has no queue of its own: its disk is the folder above it.
    if (QFileInfo::exists(device + QStringLiteral("/partition")))
        device = QFileInfo(device).path();
    // For a partition at ".../sda/sda1", the step above has moved device up to ".../sda", so this
    // reads ".../sda/queue/rotational".
    const QString rotational = readFirstLine(device + QStringLiteral("/queue/rotational"));
    if (rotational == QLatin1String("1"))
        return SecureEraseMediaKind::rotational;
    if (rotational == QLatin1String("0"))
        return SecureEraseMediaKind::solidState;
    return SecureEraseMediaKind::unknown;
}

QByteArray SecureEraseTarget::path() const
{
    // The root already ends in a slash; adding another would give "//name", which would not match
    // the paths of the mount table.
    return folder == "/" ? folder + name : folder + '/' + name;
}

// Splits an absolute path into its real folder and the entry's own name. Links are resolved in the
// folder part only: the last component stays as it is, so a selected link means the link itself
// and not what it points to.
SecureEraseTarget resolveSecureEraseTarget(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/x" has its only slash at 0 and belongs to the root, where left(0) would give an empty
    // folder.
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    const auto failure = [&](int error) {
        return AppError(SecureErase::tr("Could not inspect %1: %2")
                            .arg(NativeNames::displayed(NativeNames::decode(name.isEmpty() ? path : name)),
                                systemErrorText(error)));
    };
    // A path without a slash, one ending in a slash, "." and ".." are refused, since none of them
    // names an entry that can be removed from its folder.
    if (slash < 0 || name.isEmpty() || name == "." || name == "..")
        throw failure(EINVAL);
    // With a null buffer realpath allocates the result, which must be released with free.
    char *resolved = ::realpath(folder.constData(), nullptr);
    if (!resolved)
        throw failure(errno);
    SecureEraseTarget target { QByteArray(resolved), name, 0 };
    ::free(resolved);
    struct stat info { };
    if (::lstat(target.path().constData(), &info) != 0)
        throw failure(errno);
    // The device of the entry itself, not of its folder. It finds the mount in approveSecureErase
    // and is the border that the erase must not cross.
    target.device = info.st_dev;
    return target;
}

// Gives either a refusal and no targets, or one target per item in the order of the selection. The
// first reason against any item refuses the whole selection. The plain tests on all items come
// first, before the mount table is read.
SecureEraseApproval approveSecureErase(
    const QList<FileItem> &items, const SecureEraseSystem &system, SecureEraseMediaCache &cache)
{
    const auto refused = [](const QString &message) { return SecureEraseApproval { message, {} }; };
    if (items.isEmpty())
        return refused(SecureErase::tr("Select one or more local files first."));
    for (const FileItem &item : items)
        if (!item.isLocal())
            return refused(SecureErase::tr("Secure Delete is not available for SFTP files."));
    const MountTable mounts = MountTable::read(system.mountTablePath);
    QSet<QByteArray> seenMounts;
    SecureEraseApproval approval;
    for (const FileItem &item : items) {
        std::optional<MountEntry> mount;
        try {
            // The target is stored before its mount is judged; this does no harm, because a
            // refusal returns a fresh result with an empty list.
            approval.targets.append(resolveSecureEraseTarget(NativeNames::encode(item.location())));
            mount = mounts.mountHolding(approval.targets.last().path(), approval.targets.last().device);
        } catch (const AppError &) {
        }
        // Also reached when the path could not be resolved: the exception left mount empty, and
        // its own text is not shown.
        if (!mount)
            return refused(SecureErase::tr("The selected volume could not be identified."));
        // An earlier item on this mount has passed all tests below, or the function would have
        // returned. The item's target is already in the list.
        if (seenMounts.contains(mount->mountPoint))
            continue;
        seenMounts.insert(mount->mountPoint);
        if (mount->isNetworkOrFuse())
            return refused(SecureErase::tr("Secure Delete is only available on a local volume."));
        if (mount->isReadOnly())
            return refused(SecureErase::tr("The selected volume is read-only."));
        if (!isInPlaceFileSystemType(*mount))
            return refused(SecureErase::tr(
                "Secure Delete is not offered on %1 volumes. Copy-on-write file systems and solid-state "
                "storage keep earlier copies, so overwriting one file cannot be guaranteed. Use full-disk "
                "encryption and erase the whole volume for cryptographic erasure.")
                               .arg(mount->fileSystemType.toUpper()));
        switch (dataJournalling(*mount, system)) {
        case DataJournalling::on:
            return refused(SecureErase::tr(
                "Secure Delete is not offered on this %1 volume because it journals file data, which leaves "
                "copies in the file system's journal, so overwriting one file cannot be guaranteed.")
                               .arg(mount->fileSystemType.toUpper()));
        case DataJournalling::unknown:
            return refused(SecureErase::tr("Secure Delete is unavailable because Corvalent could not confirm that "
                                           "this volume does not journal file data."));
        case DataJournalling::off:
            break;
        }
        const unsigned int major = mount->major;
        const unsigned int minor = mount->minor;
        // The cache answers first. On a miss, a probe supplied in system takes precedence over
        // reading sysfs. The lambda runs within this call, so capturing by reference is enough.
        const SecureEraseMediaKind kind = cache.kind(mount->mountPoint, [&] {
            return system.probe ? system.probe(major, minor) : probeBlockDeviceMedia(system.sysfsRoot, major, minor);
        });
        if (kind == SecureEraseMediaKind::solidState)
            return refused(SecureErase::tr(
                "Secure Delete is not available on solid-state storage because wear levelling prevents a "
                "reliable per-file overwrite."));
        if (kind == SecureEraseMediaKind::unknown)
            return refused(SecureErase::tr(
                "Secure Delete is unavailable because Corvalent could not confirm that this volume is stored "
                "on a rotational disk."));
    }
    return approval;
}

std::optional<QString> secureEraseEligibilityMessage(
    const QList<FileItem> &items, const SecureEraseSystem &system, SecureEraseMediaCache &cache)
{
    // Runs the full approval and keeps only the refusal; no message means that the selection is
    // eligible.
    return approveSecureErase(items, system, cache).refusal;
}

namespace {

// Who a file is: the inode number alone can be handed to a new file as soon as the old one is
// removed, so the inode's generation (ext4 draws a new one per file) and change time go with it.
struct FileIdentity {
    ino_t inode = 0;
    unsigned int generation = 0;
    // Changes with writes and also with a chmod, a rename or a new hard link, so any of these
    // between check and erase makes the identities differ.
    struct timespec changed { };

    bool operator==(const FileIdentity &other) const
    {
        return inode == other.inode && generation == other.generation && changed.tv_sec == other.changed.tv_sec
            && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileIdentity identityOf(int file, const struct stat &info)
{
    // The generation starts at 0 and keeps that value where the file system does not answer the
    // ioctl. Both walks then get 0, and inode and change time decide alone.
    FileIdentity identity { info.st_ino, 0, info.st_ctim };
    ::ioctl(file, FS_IOC_GETVERSION, &identity.generation);
    return identity;
}

// What the check saw at one path relative to the item; `file` only for a regular file.
struct CheckedEntry {
    mode_t type = 0;
    ino_t inode = 0;
    FileIdentity file;
};

// One erase: the device of the chosen item and every entry the check saw.
struct EraseScope {
    dev_t device = 0;
    // Keyed by the path relative to the chosen item: "" is the item itself, "sub/a.txt" a file
    // further down.
    std::unordered_map<std::string, CheckedEntry> checked;
};

QString display(const char *name)
{
    return NativeNames::displayed(NativeNames::decode(name));
}

// For refusals on grounds of policy or of a changed item; plain system errors are thrown as
// AppError instead.
[[noreturn]] void refuse(const QString &message)
{
    throw SecureEraseError(message);
}

// Reads errno, so it must be called directly after the system call that failed.
[[noreturn]] void failWithErrno(const char *name)
{
    throw AppError(display(name) + QStringLiteral(": ") + systemErrorText(errno));
}

// AT_SYMLINK_NOFOLLOW describes a link itself, so that the walks never step through one.
struct stat inspect(int folder, const char *name)
{
    struct stat info { };
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        throw AppError(SecureErase::tr("Could not inspect %1: %2").arg(display(name), systemErrorText(errno)));
    return info;
}

UniqueFd openFolder(int parent, const char *name)
{
    // O_DIRECTORY with O_NOFOLLOW makes the open fail if a file or a link has taken the folder's
    // place. Children are then opened relative to this descriptor, so renaming a folder higher up
    // does not lead the walk elsewhere.
    UniqueFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid())
        refuse(SecureErase::tr("Could not enumerate %1.").arg(display(name)));
    return folder;
}

std::vector<std::string> entryNames(int folder, const char *name)
{
    // fdopendir takes over the descriptor and closedir closes it. The duplicate leaves the
    // caller's own descriptor open for the work on the children.
    const int reader = ::dup(folder);
    DIR *stream = reader >= 0 ? ::fdopendir(reader) : nullptr;
    if (!stream) {
        if (reader >= 0)
            ::close(reader);
        refuse(SecureErase::tr("Could not enumerate %1.").arg(display(name)));
    }
    // The names are collected in full before anything is done with them, so erase does not remove
    // entries from a folder that is still being read.
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(stream)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    ::closedir(stream);
    return names;
}

std::string childPath(const std::string &relative, const std::string &name)
{
    return relative.empty() ? name : relative + '/' + name;
}

[[noreturn]] void refuseChanged(const char *name)
{
    refuse(SecureErase::tr("%1 changed after it was checked. Secure Delete stopped.").arg(display(name)));
}

// The first walk: records the entry and, for a folder, everything below it, and throws on the
// first thing that rules out the erase. It changes no data, so a problem deep in a folder shows up
// before any file is lost.
void check(int parent, const char *name, const std::string &relative, EraseScope &scope)
{
    const struct stat info = inspect(parent, name);
    // A different device number means that another file system is mounted here, which the approval
    // did not examine.
    if (info.st_dev != scope.device)
        refuse(SecureErase::tr("%1 is on another mounted volume.").arg(display(name)));
    CheckedEntry &entry = scope.checked[relative];
    entry = CheckedEntry { mode_t(info.st_mode & S_IFMT), info.st_ino, {} };
    if (S_ISREG(info.st_mode)) {
        // All hard links share the same blocks, so overwriting this name would destroy the content
        // seen under the others.
        if (info.st_nlink > 1)
            refuse(SecureErase::tr("%1 has other hard links. Secure Delete cannot safely overwrite it.")
                       .arg(display(name)));
        // Opening for writing, without truncating, also shows missing write permission now instead
        // of halfway through the erase.
        const UniqueFd file(::openat(parent, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened { };
        if (!file.isValid() || ::fstat(file.get(), &opened) != 0)
            throw AppError(SecureErase::tr("Could not inspect %1: %2").arg(display(name), systemErrorText(errno)));
        // The name was looked up twice, by inspect and by the open. Another inode or type means
        // that it was exchanged in between.
        if (opened.st_ino != info.st_ino || !S_ISREG(opened.st_mode))
            refuseChanged(name);
        // ext4 writes the data of such a file to its journal first, leaving copies there.
        int flags = 0;
        if (::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_JOURNAL_DATA_FL) != 0)
            refuse(SecureErase::tr("%1 is set to journal its data, which leaves copies in the file system's journal. "
                                   "Secure Delete cannot safely overwrite it.")
                       .arg(display(name)));
        // Taken from the open descriptor, so it belongs to the very file whose flags were just
        // tested.
        entry.file = identityOf(file.get(), opened);
    } else if (S_ISDIR(info.st_mode)) {
        const UniqueFd folder = openFolder(parent, name);
        for (const std::string &child : entryNames(folder.get(), name))
            check(folder.get(), child.c_str(), childPath(relative, child), scope);
    }
}

// pwrite may write less than asked, so the loop goes on from where it stopped: if 4,096 of
// 1,048,576 bytes were written, 1,044,480 remain at an offset 4,096 higher. A call interrupted by
// a signal is repeated.
void writeAll(int file, const unsigned char *bytes, qint64 count, off_t offset, const char *name)
{
    while (count > 0) {
        const ssize_t written = ::pwrite(file, bytes, size_t(count), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno(name);
        }
        bytes += written;
        count -= written;
        offset += written;
    }
}

// Writes over the first size bytes, one chunk at a time, and waits until they are on the disk.
// With a size of 2,500,000 the chunks are 1,048,576, 1,048,576 and 402,848 bytes, and the file
// does not grow.
void overwritePass(int file, qint64 size, bool random, const char *name)
{
    std::vector<unsigned char> chunk(size_t(std::min(size, chunkSize)), 0);
    for (off_t offset = 0; offset < size;) {
        const qint64 length = std::min(size - qint64(offset), chunkSize);
        // Every chunk gets new random bytes. Without random the buffer keeps the zeros it was
        // created with.
        if (random && RAND_bytes(chunk.data(), int(length)) != 1)
            refuse(SecureErase::tr("Could not generate random data for Secure Delete."));
        writeAll(file, chunk.data(), length, offset, name);
        offset += off_t(length);
    }
    // Ends the pass. Without it the next pass could replace the cached pages before they were
    // written, and only the last pass would reach the disk.
    if (::fsync(file) != 0)
        failWithErrno(name);
}

void overwriteAndRemove(int parent, const char *name, const CheckedEntry &checked, const EraseScope &scope)
{
    // O_NONBLOCK: a FIFO swapped in meanwhile fails to open instead of blocking the erase.
    UniqueFd file(::openat(parent, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isValid())
        failWithErrno(name);
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        failWithErrno(name);
    // Compares the opened file with the check's record. Both passes then write through this same
    // descriptor, so exchanging the name later cannot turn the writes to another file.
    if (!S_ISREG(info.st_mode) || info.st_dev != scope.device || !(checked.file == identityOf(file.get(), info)))
        refuseChanged(name);
    if (info.st_nlink > 1)
        refuse(SecureErase::tr("%1 has other hard links. Secure Delete stopped to avoid overwriting those files.")
                   .arg(display(name)));
    // Random data first, then zeros. An empty file has nothing to overwrite and is just removed.
    if (info.st_size > 0) {
        overwritePass(file.get(), info.st_size, true, name);
        overwritePass(file.get(), info.st_size, false, name);
    }
    // release() gives up ownership, so the destructor does not close the descriptor a second time.
    // A late write error reported by close stops the erase while the file still has its name.
    if (::close(file.release()) != 0)
        failWithErrno(name);
    // The name goes only after both passes have been synced. The sync of the folder that follows
    // is meant for the removal itself, and its result is not examined.
    if (::unlinkat(parent, name, 0) != 0)
        failWithErrno(name);
    ::fsync(parent);
}

// The second walk: goes depth first, since a folder can be removed only when it is empty. Every
// entry is inspected again and compared with the record that check made under the same relative
// path.
void erase(int parent, const char *name, const std::string &relative, const EraseScope &scope)
{
    const struct stat info = inspect(parent, name);
    if (info.st_dev != scope.device)
        refuse(SecureErase::tr("Secure Delete stopped at a mounted volume inside %1.").arg(display(name)));
    // Only what the check saw is removed: an entry swapped since (a file moved aside for a link)
    // would otherwise be reported erased while its data survives elsewhere.
    const auto checked = scope.checked.find(relative);
    // An entry that appeared after the check has no record and is refused as well. Regular files
    // face a stricter comparison, with generation and change time, in overwriteAndRemove.
    if (checked == scope.checked.end() || checked->second.type != (info.st_mode & S_IFMT)
        || checked->second.inode != info.st_ino)
        refuseChanged(name);
    if (S_ISDIR(info.st_mode)) {
        {
            // The inner block closes the folder's descriptor before the folder is removed.
            const UniqueFd folder = openFolder(parent, name);
            for (const std::string &child : entryNames(folder.get(), name))
                erase(folder.get(), child.c_str(), childPath(relative, child), scope);
        }
        // Fails if something was added after the names were read, so an entry that was never
        // checked is not lost with its folder.
        if (::unlinkat(parent, name, AT_REMOVEDIR) != 0)
            failWithErrno(name);
    } else if (S_ISREG(info.st_mode)) {
        // Tested before the file is opened, and once more in overwriteAndRemove on the open file,
        // as a link may be added in between.
        if (info.st_nlink > 1)
            refuse(SecureErase::tr("%1 has other hard links. Secure Delete stopped to avoid overwriting those files.")
                       .arg(display(name)));
        overwriteAndRemove(parent, name, checked->second, scope);
    } else if (::unlinkat(parent, name, 0) != 0) {
        // Links, sockets, FIFOs and device nodes hold no file data of their own: removed as they are.
        failWithErrno(name);
    }
}

// The folder of `target`, opened from the root one component at a time without following links.
UniqueFd openCheckedFolder(const SecureEraseTarget &target)
{
    UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // "/home/me" splits into "", "home" and "me", and the empty first part is skipped. "/" gives
    // two empty parts; the last one is opened as ".", which is the root again, this time with read
    // access.
    const QList<QByteArray> components = target.folder.split('/');
    for (qsizetype index = 0; index < components.size(); ++index) {
        const bool last = index + 1 == components.size();
        if (components[index].isEmpty() && !last)
            continue;
        // The last one is read and synced; the ones above it need only be searched.
        const int access = last ? O_RDONLY : O_PATH;
        const char *component = components[index].isEmpty() ? "." : components[index].constData();
        const int opened = ::openat(folder.get(), component, access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved before the assignment below, which closes the previous descriptor and may change
        // errno.
        const int error = errno;
        folder = UniqueFd(opened);
        if (folder.isValid())
            continue;
        // resolveSecureEraseTarget has already resolved all links in this path, so a link or a
        // non-folder found here has appeared since then.
        if (error == ELOOP || error == ENOTDIR)
            refuseChanged(target.name.constData());
        throw AppError(
            SecureErase::tr("Could not inspect %1: %2").arg(display(target.name.constData()), systemErrorText(error)));
    }
    return folder;
}

// A mount point inside the item is found in the mount table, whatever its device: a bind mount of a
// folder of the same file system shares the device number with everything around it.
void refuseMountsInside(const SecureEraseTarget &target)
{
    // The closing slash limits the match to mounts below the item: for "/data/a", "/data/a/m"
    // matches but "/data/ab" does not.
    const QByteArray inside = target.path() + '/';
    // Read anew for each item, so mounts made after the approval are seen too.
    const MountTable table = MountTable::read();
    for (const MountEntry &mount : table.entries())
        if (mount.mountPoint.startsWith(inside))
            refuse(SecureErase::tr("%1 is on another mounted volume.")
                       .arg(display(mount.mountPoint.mid(mount.mountPoint.lastIndexOf('/') + 1).constData())));
}

} // namespace

// Erases one target. It does not test the file system type or the disk, so the target should come
// from approveSecureErase. The order matters: the folder is opened first and both walks start from
// that descriptor, and everything that can refuse up front runs before the first overwrite.
void secureDeleteItem(const SecureEraseTarget &target, const std::function<void()> &afterCheck)
{
    const UniqueFd parent = openCheckedFolder(target);
    const char *name = target.name.constData();
    EraseScope scope;
    scope.device = target.device;
    refuseMountsInside(target);
    check(parent.get(), name, {}, scope);
    // Runs between the two walks, when nothing has been changed yet; an exception thrown from it
    // leaves the item whole.
    if (afterCheck)
        afterCheck();
    erase(parent.get(), name, {}, scope);
}
