#include "platform/NoReplaceMove.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/RenameNoReplace.h"
#include "platform/SidecarWrite.h"
#include "platform/SourceRemoval.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) noexcept
        : m_fd(fd)
    {
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail(int errorNumber, const QByteArray &entry, const QByteArray &top)
{
    const QString text = systemErrorText(errorNumber);
    if (entry == top)
        throw AppError(text);
    // A failure deep inside a folder names the entry, so the user can find it.
    throw AppError(QCoreApplication::translate("NoReplaceMove", "%1: %2")
                       .arg(NativeNames::displayed(NativeNames::decode(entry)), text));
}

QByteArray nativePath(const QString &path)
{
    return NativeNames::encode(path);
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

void copyExtendedAttributes(int from, int to)
{
    const ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    for (ssize_t offset = 0; offset < got;) {
        const char *name = names.data() + offset;
        offset += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
        const ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(valueSize) + 1);
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        // Attributes the target cannot hold (another file system, a trusted namespace) are not
        // part of what the move promises to keep.
        if (read >= 0)
            ::fsetxattr(to, name, value.data(), static_cast<size_t>(read), 0);
    }
}

// `made`, when known, is what the copy is now: a copy that already has the owner and group it
// should (the user's own files, nearly always) is not given them again.
void applyOwnerModeAndTimes(int fd, const struct stat &info, const struct stat *made = nullptr)
{
    const bool owned = made && made->st_uid == info.st_uid && made->st_gid == info.st_gid;
    // Only root may give a file away; anyone else keeps the copy as their own.
    if (!owned && ::fchown(fd, info.st_uid, info.st_gid) != 0 && errno != EPERM)
        return;
    ::fchmod(fd, info.st_mode & 07777);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(fd, times);
}

struct ListedEntry {
    QByteArray name;
    bool isFolder;
};

// The entries of the open folder `fd` with their kind, taken from the listing where the file
// system gives it, so a removal needs no stat per entry. `path` names the folder in failures.
std::vector<ListedEntry> listEntriesAt(int fd, const QByteArray &path, const QByteArray &top)
{
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!folder) {
        const int openError = errno;
        if (listing >= 0)
            ::close(listing);
        fail(openError, path, top);
    }
    std::vector<ListedEntry> entries;
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            isFolder = ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back({ name, isFolder });
        errno = 0;
    }
    const int readError = errno;
    ::closedir(folder);
    if (readError != 0)
        fail(readError, path, top);
    return entries;
}

// The same for the folder at `path`, which is closed again before its entries are visited: a deep
// copy holds no descriptor per level.
std::vector<ListedEntry> listEntries(const QByteArray &path, const QByteArray &top)
{
    const UniqueFd folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        fail(errno, path, top);
    return listEntriesAt(folder.get(), path, top);
}

// One copy run into `top` (the sidecar): remembers the inodes it met so hard links inside the tree
// stay links. Failures name the entry as it will be called under `shown`, the target.
//
// The copy of a move (`sourceLeaves`) reads the whole tree of a folder before its first byte, and
// checks each folder in it by the rule its own folder passed (SourceRemoval): a folder the user may
// not empty is found then, not once the copy is whole and the removal has taken half the source.
// The listings it reads are those the copy then walks.
class TreeCopier {
public:
    TreeCopier(QByteArray top, QByteArray shown, const NoReplaceMove::StepHook &hook,
        const NoReplaceMove::ByteHook &bytes, bool sourceLeaves = false)
        : m_top(std::move(top))
        , m_shown(std::move(shown))
        , m_hook(hook)
        , m_bytes(bytes)
        , m_sourceLeaves(sourceLeaves)
    {
    }

    void copy(const QByteArray &from, const QByteArray &to)
    {
        struct stat info { };
        if (::lstat(from.constData(), &info) != 0)
            failAt(errno, from);
        if (m_sourceLeaves && to == m_top && S_ISDIR(info.st_mode))
            readRemovableTree(from);
        if (S_ISDIR(info.st_mode))
            copyFolder(from, to, info);
        else if (!linkToEarlierCopy(to, info))
            copyEntry(from, to, info);
        if (m_hook)
            m_hook();
    }

    // The identity of the top entry once this copy has made it; none before (or when another
    // program's entry took the name first).
    const std::optional<NoReplaceMove::EntryIdentity> &madeTop() const { return m_madeTop; }

private:
    // Called right after each entry is created: the top one's identity is kept. A file's comes
    // from the stat of its open descriptor (`made`), which needs no second look-up of its name.
    void created(const QByteArray &to, const struct stat *made = nullptr)
    {
        if (to == m_top && !m_madeTop) {
            struct stat info { };
            if (made)
                info = *made;
            if (made || ::lstat(to.constData(), &info) == 0)
                m_madeTop = NoReplaceMove::EntryIdentity { quint64(info.st_dev), quint64(info.st_ino) };
        }
    }

    // Lists the folder `folder` and every folder below it for the copy, and fails, naming the
    // folder, where the removal after the copy would: a folder the user may not write to or search
    // (the same access check, with ACLs and root, as for the item's own folder), or a sticky folder
    // of another user's holding an entry that is not the user's. One access check per folder; an
    // entry's owner is read only in such a sticky folder. The mount is the item's own, whose
    // folder was checked already.
    void readRemovableTree(const QByteArray &folder)
    {
        const UniqueFd opened(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened.isValid())
            failAt(errno, folder);
        if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
            failAt(errno, folder);
        std::vector<ListedEntry> entries = listEntriesAt(opened.get(), folder, m_shown);
        const uid_t user = ::geteuid();
        struct stat info { };
        if (user != 0 && ::fstat(opened.get(), &info) == 0 && (info.st_mode & S_ISVTX) != 0 && info.st_uid != user) {
            for (const ListedEntry &entry : entries) {
                struct stat inside { };
                if (::fstatat(opened.get(), entry.name.constData(), &inside, AT_SYMLINK_NOFOLLOW) == 0
                    && inside.st_uid != user)
                    failAt(EPERM, folder + '/' + entry.name);
            }
        }
        for (const ListedEntry &entry : entries) {
            if (entry.isFolder)
                readRemovableTree(folder + '/' + entry.name);
        }
        m_listings.insert(folder, std::move(entries));
    }

    bool linkToEarlierCopy(const QByteArray &to, const struct stat &info)
    {
        if (info.st_nlink < 2)
            return false;
        const auto key = qMakePair(quint64(info.st_dev), quint64(info.st_ino));
        const auto found = m_copiedInodes.constFind(key);
        if (found == m_copiedInodes.constEnd()) {
            m_copiedInodes.insert(key, to);
            return false;
        }
        if (::link(found->constData(), to.constData()) != 0)
            failAt(errno, to);
        created(to);
        return true;
    }

    void copyFolder(const QByteArray &from, const QByteArray &to, const struct stat &info)
    {
        if (::mkdir(to.constData(), 0700) != 0)
            failAt(errno, to);
        created(to);
        const auto read = m_listings.find(from);
        const std::vector<ListedEntry> entries
            = read != m_listings.end() ? std::move(read.value()) : listEntries(from, m_top);
        if (read != m_listings.end())
            m_listings.erase(read);
        for (const ListedEntry &entry : entries)
            copy(from + '/' + entry.name, to + '/' + entry.name);
        Fd made(::open(to.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (made.get() < 0)
            failAt(errno, to);
        Fd original(::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (original.get() >= 0)
            copyExtendedAttributes(original.get(), made.get());
        // Times last: creating the children changed the folder's modification time.
        applyOwnerModeAndTimes(made.get(), info);
    }

    void copyEntry(const QByteArray &from, const QByteArray &to, const struct stat &info)
    {
        if (S_ISREG(info.st_mode)) {
            copyFile(from, to, info);
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
            const ssize_t length = ::readlink(from.constData(), target.data(), target.size() - 1);
            if (length < 0)
                failAt(errno, from);
            target[static_cast<size_t>(length)] = '\0';
            if (::symlink(target.data(), to.constData()) != 0)
                failAt(errno, to);
            created(to);
            ::lchown(to.constData(), info.st_uid, info.st_gid);
            const struct timespec times[2] = { info.st_atim, info.st_mtim };
            ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
            return;
        }
        // Pipes, sockets and device nodes are made anew; they carry no data.
        if (::mknod(to.constData(), info.st_mode, info.st_rdev) != 0)
            failAt(errno, to);
        created(to);
        ::lchown(to.constData(), info.st_uid, info.st_gid);
        // The umask took bits from mknod's mode; set after the owner, whose change clears set-id bits.
        ::fchmodat(AT_FDCWD, to.constData(), info.st_mode & 07777, 0);
        const struct timespec times[2] = { info.st_atim, info.st_mtim };
        ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    void copyFile(const QByteArray &from, const QByteArray &to, const struct stat &info)
    {
        Fd input(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (input.get() < 0)
            failAt(errno, from);
        Fd output(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (output.get() < 0)
            failAt(errno, to);
        struct stat made { };
        const bool known = ::fstat(output.get(), &made) == 0;
        created(to, known ? &made : nullptr);
        copyData(input.get(), output.get(), info, from, to);
        copyExtendedAttributes(input.get(), output.get());
        applyOwnerModeAndTimes(output.get(), info, known ? &made : nullptr);
    }

    void copyData(int input, int output, const struct stat &info, const QByteArray &from, const QByteArray &to)
    {
        // As cp does: a larger read-ahead for the source.
        ::posix_fadvise(input, 0, 0, POSIX_FADV_SEQUENTIAL);
        // Fewer blocks than bytes: the file has holes (a disk image, a database). Writing them out
        // would fill the target with zeros, so only the data ranges are copied.
        if (qint64(info.st_blocks) * 512 < qint64(info.st_size) && copyDataRanges(input, output, from, to))
            return;
        copyRange(input, output, std::numeric_limits<qint64>::max(), from, to);
    }

    // False, with nothing copied, when the file system cannot tell data from holes.
    bool copyDataRanges(int input, int output, const QByteArray &from, const QByteArray &to)
    {
        off_t data = ::lseek(input, 0, SEEK_DATA);
        if (data < 0 && errno != ENXIO)
            return false;
        off_t reached = 0;
        while (data >= 0) {
            const off_t hole = ::lseek(input, data, SEEK_HOLE);
            if (hole < 0 || ::lseek(input, data, SEEK_SET) < 0)
                failAt(errno, from);
            if (::lseek(output, data, SEEK_SET) < 0)
                failAt(errno, to);
            // A hole counts as progress too: the job's total is the files' sizes.
            countBytes(data - reached);
            const qint64 copied = copyRange(input, output, hole - data, from, to);
            reached = data + copied;
            if (copied < hole - data)
                break; // the source ended early
            data = ::lseek(input, reached, SEEK_DATA);
            if (data < 0 && errno != ENXIO)
                failAt(errno, from);
        }
        // A hole at the end has no data range to extend the copy to its size.
        const off_t end = ::lseek(input, 0, SEEK_END);
        if (end < 0)
            failAt(errno, from);
        if (::ftruncate(output, end) != 0)
            failAt(errno, to);
        countBytes(std::max<qint64>(0, end - reached));
        return true;
    }

    // Copies up to `length` bytes from both files' current offsets; gives how many it copied,
    // fewer only when the source ended first.
    qint64 copyRange(int input, int output, qint64 length, const QByteArray &from, const QByteArray &to)
    {
        qint64 done = 0;
        while (done < length) {
            const size_t wanted = size_t(std::min<qint64>(length - done, qint64(copyChunk)));
            ssize_t copied = -1;
            if (m_kernelCopy) {
                copied = ::copy_file_range(input, nullptr, output, nullptr, wanted, 0);
                // The pair of file systems does not support it (EXDEV on older kernels): read and
                // write for the rest of this copy instead of asking again for every file.
                if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                    m_kernelCopy = false;
                    continue;
                }
            } else {
                if (m_buffer.empty())
                    m_buffer.resize(bufferSize);
                const ssize_t got = ::read(input, m_buffer.data(), std::min(m_buffer.size(), wanted));
                if (got < 0 && errno != EINTR)
                    failAt(errno, from);
                if (got <= 0) {
                    copied = got;
                } else {
                    for (ssize_t written = 0; written < got;) {
                        const ssize_t now
                            = ::write(output, m_buffer.data() + written, static_cast<size_t>(got - written));
                        if (now < 0 && errno != EINTR)
                            failAt(errno, to);
                        written += now > 0 ? now : 0;
                    }
                    copied = got;
                }
            }
            if (copied > 0) {
                done += copied;
                countBytes(copied);
            }
            if (copied == 0)
                return done;
            if (copied < 0 && errno != EINTR)
                failAt(errno, to);
        }
        return done;
    }

    // Reported a chunk at a time; what is left when a file ends counts with the item's end.
    void countBytes(qint64 bytes)
    {
        m_unreported += bytes;
        if (m_unreported < qint64(copyChunk))
            return;
        if (m_bytes)
            m_bytes(m_unreported);
        m_unreported = 0;
    }

    // Bytes per copy call: small enough for live progress, large enough to cost nothing.
    static constexpr size_t copyChunk = size_t(16) << 20;
    static constexpr size_t bufferSize = size_t(1) << 20;

    [[noreturn]] void failAt(int errorNumber, const QByteArray &entry) const
    {
        fail(errorNumber, entry.startsWith(m_top) ? m_shown + entry.mid(m_top.size()) : entry, m_shown);
    }

    QByteArray m_top;
    QByteArray m_shown;
    const NoReplaceMove::StepHook &m_hook;
    const NoReplaceMove::ByteHook &m_bytes;
    std::vector<char> m_buffer;
    qint64 m_unreported = 0;
    QHash<QPair<quint64, quint64>, QByteArray> m_copiedInodes;
    bool m_kernelCopy = true;
    std::optional<NoReplaceMove::EntryIdentity> m_madeTop;
    const bool m_sourceLeaves;
    QHash<QByteArray, std::vector<ListedEntry>> m_listings; // by source folder, read ahead of the copy
};

void syncFileSystemOf(const QByteArray &path)
{
    Fd readable(::open(parentOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() < 0 || ::syncfs(readable.get()) != 0)
        fail(errno, path, path);
}

// Makes what was just copied to `path` durable: fsync of a file, one syncfs for anything else.
void syncCopy(const QByteArray &path, const QByteArray &shown)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        fail(errno, shown, shown);
    if (!S_ISREG(info.st_mode)) {
        syncFileSystemOf(path);
        return;
    }
    Fd file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        fail(errno, shown, shown);
}

// Removes the sidecar while it is still the entry `made` names: an entry another program made at
// its name is not ours.
void removeOwnSidecar(const QByteArray &sidecar, const std::optional<NoReplaceMove::EntryIdentity> &made)
{
    const QString sidecarText = NativeNames::decode(sidecar);
    if (made && NoReplaceMove::identityOf(sidecarText) == made) {
        try {
            NoReplaceMove::removeMadeTree(sidecarText);
        } catch (const AppError &) {
        }
    }
}

// Copies into `sidecar` without syncing it; `to` must be free, and is looked up first unless the
// caller has just done so. On failure only the sidecar, while it is still the entry this copy made,
// is removed. `made` gets the identity of the sidecar's top entry. `sourceLeaves`: the copy is
// half of a move (see TreeCopier).
void copyUnnamed(const QByteArray &from, const QByteArray &to, const QByteArray &sidecar,
    const NoReplaceMove::StepHook &hook, const NoReplaceMove::ByteHook &bytes,
    std::optional<NoReplaceMove::EntryIdentity> *made, bool sourceLeaves, bool lookUpTarget = true)
{
    struct stat existing { };
    if (lookUpTarget && ::lstat(to.constData(), &existing) == 0)
        fail(EEXIST, to, to);
    // A sidecar name taken already fails the copy's exclusive creation of it, before anything is made.
    TreeCopier copier(sidecar, to, hook, bytes, sourceLeaves);
    try {
        copier.copy(from, sidecar);
    } catch (const AppError &) {
        if (made)
            *made = copier.madeTop();
        removeOwnSidecar(sidecar, copier.madeTop());
        throw;
    }
    if (made)
        *made = copier.madeTop();
}

// Gives the synced copy in `sidecar` the name `to`; on failure removes the sidecar while it is the
// entry `made` names. `made` then gets the identity the copy has under its name, when asked to.
void nameUnnamed(const QByteArray &sidecar, const QByteArray &to, std::optional<NoReplaceMove::EntryIdentity> *made,
    bool readIdentity = true)
{
    if (renameNoReplace(sidecar.constData(), to.constData()) != 0) {
        const int error = errno;
        if (made)
            removeOwnSidecar(sidecar, *made);
        fail(error, to, to);
    }
    // A file system that numbers entries by name (sshfs) gives a file named by a hard link in
    // place of a rename a new inode number.
    if (made && readIdentity)
        *made = NoReplaceMove::identityOf(NativeNames::decode(to));
}

// Copies into `sidecar`, syncs it and gives it the name `to`. On any failure only the sidecar,
// while it is still the entry this copy made, is removed; the target is never touched. `made` gets
// the identity of the sidecar's top entry, which the rename carries over to `to`.
void copyTree(const QByteArray &from, const QByteArray &to, const QByteArray &sidecar,
    const NoReplaceMove::StepHook &hook, const NoReplaceMove::ByteHook &bytes,
    std::optional<NoReplaceMove::EntryIdentity> *made, bool sourceLeaves)
{
    std::optional<NoReplaceMove::EntryIdentity> ours;
    copyUnnamed(from, to, sidecar, hook, bytes, &ours, sourceLeaves);
    if (made)
        *made = ours;
    try {
        syncCopy(sidecar, to);
    } catch (const AppError &) {
        removeOwnSidecar(sidecar, ours);
        throw;
    }
    nameUnnamed(sidecar, to, made ? made : &ours);
    NoReplaceMove::syncParentFolder(NativeNames::decode(to));
}

void syncNativeFolders(const QSet<QByteArray> &folders)
{
    for (const QByteArray &folder : folders) {
        Fd handle(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (handle.get() >= 0)
            ::fsync(handle.get());
    }
}

// Removes a tree through folder descriptors, so no path length limits its depth, and holds one
// descriptor at a time, so neither does the limit on open files: it climbs back through "..",
// checking that it reaches the folder it came from. A tree the program made itself (`ownTree`)
// may hold folders an archive made read-only: each folder of ours gets owner write and search
// before it is opened.
class TreeRemover {
public:
    TreeRemover(QByteArray top, bool ownTree, const NoReplaceMove::StepHook &hook)
        : m_top(std::move(top))
        , m_ownTree(ownTree)
        , m_hook(hook)
    {
    }

    void remove()
    {
        struct stat info { };
        if (::lstat(m_top.constData(), &info) != 0)
            fail(errno, m_top, m_top);
        if (!S_ISDIR(info.st_mode)) {
            if (::unlink(m_top.constData()) != 0)
                fail(errno, m_top, m_top);
            stepped();
            return;
        }
        UniqueFd folder = enter(AT_FDCWD, m_top, m_top);
        m_levels.push_back({ m_top, listEntriesAt(folder.get(), m_top, m_top), 0, identity(folder.get(), m_top) });
        while (!m_levels.empty()) {
            Level &level = m_levels.back();
            if (level.next < level.entries.size()) {
                const ListedEntry &entry = level.entries[level.next++];
                const QByteArray child = level.path + '/' + entry.name;
                if (!entry.isFolder) {
                    if (::unlinkat(folder.get(), entry.name.constData(), 0) != 0)
                        fail(errno, child, m_top);
                    stepped();
                    continue;
                }
                folder = enter(folder.get(), entry.name, child);
                std::vector<ListedEntry> entries = listEntriesAt(folder.get(), child, m_top);
                const NoReplaceMove::EntryIdentity id = identity(folder.get(), child);
                m_levels.push_back({ child, std::move(entries), 0, id }); // `level` is no longer valid
                continue;
            }
            const QByteArray emptied = level.path;
            const QByteArray name = emptied.mid(emptied.lastIndexOf('/') + 1);
            m_levels.pop_back();
            if (m_levels.empty()) {
                folder.reset();
                if (::rmdir(m_top.constData()) != 0)
                    fail(errno, m_top, m_top);
                stepped();
                break;
            }
            folder = climb(folder.get(), m_levels.back());
            if (::unlinkat(folder.get(), name.constData(), AT_REMOVEDIR) != 0)
                fail(errno, emptied, m_top);
            stepped();
        }
    }

private:
    struct Level {
        QByteArray path;
        std::vector<ListedEntry> entries;
        size_t next;
        NoReplaceMove::EntryIdentity identity;
    };

    void stepped() const
    {
        if (m_hook)
            m_hook();
    }

    NoReplaceMove::EntryIdentity identity(int fd, const QByteArray &path) const
    {
        struct stat info { };
        if (::fstat(fd, &info) != 0)
            fail(errno, path, m_top);
        return { quint64(info.st_dev), quint64(info.st_ino) };
    }

    UniqueFd enter(int parent, const QByteArray &name, const QByteArray &path) const
    {
        if (m_ownTree) {
            struct stat info { };
            if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)
                && info.st_uid == ::geteuid() && (info.st_mode & S_IRWXU) != S_IRWXU
                && ::fchmodat(parent, name.constData(), (info.st_mode & 07777) | S_IRWXU, 0) != 0)
                fail(errno, path, m_top);
        }
        UniqueFd folder(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isValid())
            fail(errno, path, m_top);
        return folder;
    }

    // The folder above `fd`, which must still be the one `above` was opened as.
    UniqueFd climb(int fd, const Level &above) const
    {
        UniqueFd parent(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.isValid())
            fail(errno, above.path, m_top);
        if (identity(parent.get(), above.path) != above.identity)
            throw AppError(QCoreApplication::translate("NoReplaceMove", "%1 was moved while it was being removed.")
                               .arg(NativeNames::displayed(NativeNames::decode(above.path))));
        return parent;
    }

    QByteArray m_top;
    bool m_ownTree;
    const NoReplaceMove::StepHook &m_hook;
    std::vector<Level> m_levels;
};

} // namespace

namespace NoReplaceMove {

std::optional<EntryIdentity> identityOf(const QString &path)
{
    struct stat info { };
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return std::nullopt;
    return EntryIdentity { quint64(info.st_dev), quint64(info.st_ino) };
}

Outcome renameOrCopy(const QString &source, const QString &target, const StepHook &afterEachEntry,
    const QString &sidecar, const ByteHook &afterBytes, std::optional<EntryIdentity> *made)
{
    const QByteArray from = nativePath(source);
    const QByteArray to = nativePath(target);
    if (renameNoReplace(from.constData(), to.constData()) == 0) {
        syncParentFolder(target);
        if (parentOf(from) != parentOf(to))
            syncParentFolder(source);
        return Outcome::Renamed;
    }
    if (errno != EXDEV)
        fail(errno, from, from);
    // The copy is the first half of a move: a source that could not be removed afterwards is
    // refused before its first byte is copied.
    SourceRemoval::require(source);
    copyTree(
        from, to, nativePath(sidecar.isEmpty() ? sidecarFor(target) : sidecar), afterEachEntry, afterBytes, made, true);
    return Outcome::Copied;
}

int renameEach(const QStringList &sources, const QStringList &targets, int *stopError)
{
    QSet<QByteArray> folders;
    int renamed = 0;
    for (; renamed < qMin(sources.size(), targets.size()); ++renamed) {
        const QByteArray from = nativePath(sources.at(renamed));
        const QByteArray to = nativePath(targets.at(renamed));
        if (renameNoReplace(from.constData(), to.constData()) != 0) {
            if (stopError)
                *stopError = errno;
            break;
        }
        folders << parentOf(from) << parentOf(to);
    }
    syncNativeFolders(folders);
    return renamed;
}

void copy(const QString &source, const QString &target, const StepHook &afterEachEntry, const QString &sidecar,
    const ByteHook &afterBytes, std::optional<EntryIdentity> *made)
{
    copyTree(nativePath(source), nativePath(target), nativePath(sidecar.isEmpty() ? sidecarFor(target) : sidecar),
        afterEachEntry, afterBytes, made, false);
}

QString sidecarFor(const QString &target)
{
    return SidecarWrite::sidecarPath(target, QStringLiteral("copy"));
}

void copyToSidecar(const QString &source, const QString &target, const QString &sidecar, const ByteHook &afterBytes,
    std::optional<EntryIdentity> *made, bool sourceLeaves)
{
    // The run looked its targets up a moment ago, and the rename that names the copy refuses a
    // name taken since: a look-up per file here would only repeat that.
    copyUnnamed(nativePath(source), nativePath(target), nativePath(sidecar), {}, afterBytes, made, sourceLeaves, false);
}

void syncCopies(const QStringList &sidecars)
{
    if (sidecars.isEmpty())
        return;
    // Each fsync waits for a journal commit of its own: past a few files one syncfs costs less,
    // and a folder takes one anyway.
    constexpr qsizetype fewFiles = 8;
    if (sidecars.size() <= fewFiles) {
        for (const QString &sidecar : sidecars) {
            const QByteArray path = nativePath(sidecar);
            syncCopy(path, path);
        }
        return;
    }
    syncFileSystemOf(nativePath(sidecars.first()));
}

void nameCopy(const QString &sidecar, const QString &target, std::optional<EntryIdentity> *made, bool readIdentity)
{
    nameUnnamed(nativePath(sidecar), nativePath(target), made, readIdentity);
}

void syncFolders(const QStringList &folders)
{
    QSet<QByteArray> native;
    for (const QString &folder : folders)
        native << nativePath(folder);
    syncNativeFolders(native);
}

void removeTree(const QString &path, const StepHook &afterEachEntry)
{
    TreeRemover(nativePath(path), false, afterEachEntry).remove();
    syncParentFolder(path);
}

void removeTreeUnsynced(const QString &path, const StepHook &afterEachEntry)
{
    TreeRemover(nativePath(path), false, afterEachEntry).remove();
}

void removeMadeTree(const QString &path, const StepHook &afterEachEntry)
{
    TreeRemover(nativePath(path), true, afterEachEntry).remove();
    syncParentFolder(path);
}

void move(const QString &source, const QString &target)
{
    if (renameOrCopy(source, target) == Outcome::Copied)
        removeTree(source);
}

void syncParentFolder(const QString &path)
{
    Fd folder(::open(parentOf(nativePath(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

} // namespace NoReplaceMove
