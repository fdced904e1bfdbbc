/*
 * Opens, creates, copies, compares and syncs files by descriptor, so that a check and the reads
 * after it concern the same open file. The functions that open, create, read or sync report
 * failure as an AppError naming the file or folder. copyRest returns an errno value instead, with
 * 0 for success, and sameFrom answers false. The mode of a new file depends on whether its path
 * lies in the private temporary base.
 */
#include "platform/FileAccess.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/NativeNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString nameOf(const QString &path)
{
    // fileName() is empty for a path ending in a slash, such as "/"; the whole path is shown then.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

[[noreturn]] void throwOpenError(const QString &path, int error)
{
    throw AppError(QCoreApplication::translate("FileAccess", "The file “%1” could not be opened: %2")
                       .arg(nameOf(path), systemErrorText(error)));
}

bool isInsidePrivateTempBase(const QString &path)
{
    // The closing slash keeps a sibling out: with a base of /tmp/app, /tmp/app2/x does not match.
    // Paths are compared as text with ".." resolved, without following symbolic links.
    const QString base = QDir::cleanPath(AppPaths::privateTempBaseLocation()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(base);
}

} // namespace

namespace FileAccess {

UniqueFd openForReading(const QString &path)
{
    const QByteArray native = NativeNames::encode(path);
    const auto throwNotRegular = [&] {
        throw AppError(QCoreApplication::translate(
            "FileAccess", "“%1” is not a regular file (it is a pipe, a device or a socket) and cannot be read.")
                           .arg(nameOf(path)));
    };
    // Without O_NONBLOCK, opening a pipe that has no writer would hang before its type could be
    // checked. O_NOCTTY keeps a terminal from becoming the controlling one.
    UniqueFd file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isValid()) {
        if (errno == ENXIO) // a socket, or a device with nothing behind it
            throwNotRegular();
        throwOpenError(path, errno);
    }
    // Asked of the descriptor, not the path, which could name another file by now.
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        throwOpenError(path, errno);
    if (S_ISDIR(info.st_mode))
        throw AppError(QCoreApplication::translate("FileAccess", "“%1” is a folder, not a file.").arg(nameOf(path)));
    if (!S_ISREG(info.st_mode))
        throwNotRegular();
    // Non-blocking mode served only the open. F_SETFL replaces the whole set of status flags, so
    // the others are read first and kept.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throwOpenError(path, errno);
    return file;
}

QString pathOfOpenFile(const UniqueFd &file)
{
    // Good only in this process and while `file` stays open. Opening it gives a separate file
    // position, starting at 0.
    return QStringLiteral("/proc/self/fd/%1").arg(file.get());
}

std::size_t readChunk(const UniqueFd &file, char *buffer, std::size_t size, const QString &path)
{
    for (;;) {
        // May return fewer bytes than asked for; 0 means the end of the file.
        const ssize_t count = ::read(file.get(), buffer, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw AppError(QCoreApplication::translate("FileAccess", "The file “%1” could not be read: %2")
                               .arg(nameOf(path), systemErrorText(errno)));
    }
}

UniqueFd createExclusive(const QString &path)
{
    // The kernel takes the umask off this: 0666 under 022 creates the file as 0644.
    const mode_t mode = isInsidePrivateTempBase(path) ? 0600 : 0666;
    const QByteArray native = NativeNames::encode(path);
    // O_EXCL fails if the name exists, even as a dangling symbolic link, so an existing file is
    // not written into.
    UniqueFd file(::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.isValid())
        throw AppError(QCoreApplication::translate("FileAccess", "The file “%1” could not be created: %2")
                           .arg(nameOf(path), systemErrorText(errno)));
    return file;
}

unsigned newFileMode(const QString &path)
{
    // Here the umask is already taken off, unlike the mode createExclusive passes to open().
    return isInsidePrivateTempBase(path) ? 0600 : userFileMode();
}

unsigned userFileMode()
{
    // Read from /proc because umask() can only tell the mask by changing it, for all threads at
    // once. 022 stands when the line is absent or unreadable.
    unsigned mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The mask is octal text: 0027 leaves 0666 & ~027 = 0640.
                const unsigned value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = value;
                break;
            }
        }
    }
    return 0666 & ~mask;
}

int copyRest(int from, int to)
{
    for (;;) {
        // Null offsets make the call move both file positions, so after a break the loop below
        // goes on where this one stopped.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 64 * 1024 * 1024, 0);
        if (copied == 0)
            return 0;
        if (copied > 0)
            continue;
        // These say that the kernel cannot copy between this pair of files, not that the copy
        // itself failed.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        if (errno != EINTR)
            return errno;
    }
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : 0;
        // write() may take only part of the buffer; the rest is offered again from `written`.
        for (ssize_t written = 0; written < got;) {
            const ssize_t now = ::write(to, buffer.data() + written, size_t(got - written));
            if (now < 0 && errno == EINTR)
                continue;
            // A write that takes nothing counts as EIO, or the loop could spin forever.
            if (now <= 0)
                return now < 0 ? errno : EIO;
            written += now;
        }
    }
}

bool sameFrom(int a, int b, qint64 offset)
{
    constexpr qint64 stride = 1 << 20;
    std::vector<char> mine(stride);
    std::vector<char> theirs(stride);
    // Up to a stride at `at`; fewer only at the end (-1 on failure).
    const auto readAt = [](int fd, char *buffer, qint64 at) {
        qint64 got = 0;
        while (got < stride) {
            // pread leaves the position of either descriptor untouched.
            const ssize_t now = ::pread(fd, buffer + got, size_t(stride - got), off_t(at + got));
            if (now < 0 && errno == EINTR)
                continue;
            if (now < 0)
                return qint64(-1);
            if (now == 0)
                break;
            got += now;
        }
        return got;
    };
    for (qint64 at = offset;; at += stride) {
        const qint64 got = readAt(a, mine.data(), at);
        // Files of different length differ in `got` at the shorter one's end. Two equal files of
        // 1.5 MiB compare 1,048,576 bytes, then 524,288, which is under a stride and ends the
        // loop. An offset at or past both ends gives true.
        if (got < 0 || readAt(b, theirs.data(), at) != got || std::memcmp(mine.data(), theirs.data(), size_t(got)) != 0)
            return false;
        if (got < stride)
            return true;
    }
}

void syncFile(const UniqueFd &file, const QString &path)
{
    if (::fsync(file.get()) != 0)
        throw AppError(QCoreApplication::translate("FileAccess", "The file “%1” could not be written to the disk: %2")
                           .arg(nameOf(path), systemErrorText(errno)));
}

void syncParentFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Syncing a file need not save its entry in the folder, so the folder is synced through its
    // own descriptor; read-only, as folders cannot be opened for writing.
    UniqueFd handle(::open(NativeNames::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.isValid() || ::fsync(handle.get()) != 0)
        throw AppError(QCoreApplication::translate("FileAccess", "The folder “%1” could not be written to the disk: %2")
                           .arg(nameOf(folder), systemErrorText(errno)));
}

} // namespace FileAccess
