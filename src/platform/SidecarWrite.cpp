/*
 * Replaces or creates a file by one of three routes. replaceContents writes a sidecar and hands it
 * to swapIn, which syncs it, sets owner and mode and renames it over the target; when
 * replacedFileAt finds a link or other hard links, it calls rewriteInPlace instead, which changes
 * the bytes of the existing inode with a copy of the old ones at hand. createNew takes only a free
 * name. The FileVersion given by one save can be the expected version of the next, so that a
 * change in between is refused.
 */
#include "platform/SidecarWrite.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/HiddenCopies.h"
#include "platform/NativeNames.h"
#include "platform/RenameNoReplace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes every byte of `contents`; gives 0 or the errno of the failure.
int writeAll(int file, QByteArrayView contents)
{
    // write may take fewer bytes than asked: of 10000 with 4096 taken, the next call starts 4096
    // further on with 5904 left.
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(file, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so EIO stands for it; going round again could
        // loop for ever.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        left -= written;
    }
    return 0;
}

// Writes what `read` gives from the file's offset on, in the pieces `rewrite` announces before
// each is written; gives 0 or the errno of the failure.
int writePieces(int file, const SidecarWrite::ContentsReader &read, HiddenCopies::Rewrite &rewrite)
{
    QByteArray piece(HiddenCopies::Rewrite::pieceSize, Qt::Uninitialized);
    for (;;) {
        // Whole pieces but the last: each starts where the one before it ended, at a block boundary.
        qsizetype filled = 0;
        while (filled < piece.size()) {
            const ssize_t got = read(piece.data() + filled, size_t(piece.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return errno;
            if (got == 0)
                break;
            filled += got;
        }
        if (filled == 0)
            return 0;
        const QByteArrayView bytes(piece.constData(), filled);
        // Announced before the file's bytes change, so an error here leaves this piece of the file
        // untouched.
        if (const int error = rewrite.aboutToWrite(bytes))
            return error;
        if (const int error = writeAll(file, bytes))
            return error;
        // A piece that is not full means read already gave 0. Contents ending exactly on a piece
        // boundary take one more round and leave through filled == 0.
        if (filled < piece.size())
            return 0;
    }
}

} // namespace

namespace SidecarWrite {

ContentsReader readerOf(int fd)
{
    // Captures only the number: the caller must keep the descriptor open while the reader is in
    // use.
    return [fd](char *buffer, size_t size) { return ::read(fd, buffer, size); };
}

QByteArray hiddenName(QByteArrayView name, QByteArrayView tail)
{
    // The 1 is the leading dot. A tail of 56 bytes (".corvalent-edit-", a UUID of 36 and ".zip")
    // leaves 255 - 1 - 56 = 198 bytes for the name; a tail of 254 or more leaves none.
    qsizetype kept = qMin(name.size(), qMax<qsizetype>(0, maximumNameBytes - 1 - tail.size()));
    // Never inside a character: back to the lead byte of one that the cut would split. Bytes that
    // are no UTF-8 are units of their own.
    if (kept < name.size()) {
        // name[kept] is the first byte dropped; from a continuation byte the walk goes back at
        // most three bytes to find the lead. With kept at 198 and "é" (C3 A9) in bytes 197 and
        // 198, lead stops at 197, 197 + 2 passes 198, and kept becomes 197.
        qsizetype lead = kept;
        while (lead > 0 && kept - lead < 3 && (uchar(name[lead]) & 0xC0) == 0x80)
            --lead;
        const uchar first = uchar(name[lead]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead < kept && lead + length > kept)
            kept = lead;
    }
    return '.' + name.first(kept).toByteArray() + tail.toByteArray();
}

QByteArray sidecarName(QByteArrayView name, QStringView purpose, QStringView suffix)
{
    QString tail = QStringLiteral(".corvalent-");
    if (!purpose.isEmpty()) {
        tail += purpose;
        tail += QLatin1Char('-');
    }
    tail += QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    tail += suffix;
    return hiddenName(name, tail.toUtf8());
}

QString sidecarPath(const QString &target, const QString &purpose, const QString &suffix)
{
    const QFileInfo info(target);
    // The name part keeps the target name's bytes, even those that are no UTF-8.
    return info.absolutePath() + QLatin1Char('/')
        + NativeNames::decode(sidecarName(NativeNames::encode(info.fileName()), purpose, suffix));
}

std::optional<mode_t> permissionsOf(const QString &target)
{
    struct stat info { };
    if (::stat(NativeNames::encode(target).constData(), &info) == 0)
        return info.st_mode & 07777;
    // ENOENT also covers a link whose destination is missing; other failures, such as a folder
    // that may not be searched, throw.
    if (errno == ENOENT)
        return std::nullopt;
    throw AppError(QCoreApplication::translate("SidecarWrite", "The attributes of “%1” could not be read: %2")
                       .arg(QFileInfo(target).fileName(), systemErrorText(errno)));
}

namespace {

    // Syncs `sidecar`, gives it the owner, group and mode asked for, checks the target is still the
    // version expected and renames the sidecar over it. Removes the sidecar on every failure.
    FileVersion swapIn(const QString &sidecar, const QString &target, std::optional<mode_t> permissions,
        std::optional<std::pair<uid_t, gid_t>> owner, const std::optional<FileVersion> &expected)
    {
        const QString targetName = QFileInfo(target).fileName();
        const auto fail = [&](const QString &message) {
            removeQuietly(sidecar);
            throw AppError(message);
        };
        const QByteArray sidecarNative = NativeNames::encode(sidecar);
        // Read-only is enough: fsync flushes the file's data whichever descriptor wrote it, and
        // fchown and fchmod ask for ownership, not write access.
        UniqueFd file(::open(sidecarNative.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat made { };
        if (!file.isValid() || ::fsync(file.get()) != 0 || ::fstat(file.get(), &made) != 0)
            fail(QCoreApplication::translate(
                "SidecarWrite", "The new contents of “%1” could not be written to the disk: %2")
                     .arg(targetName, systemErrorText(errno)));
        // Skipped when owner and group already match, as when users save their own files, so no
        // privilege is needed then.
        if (owner && (made.st_uid != owner->first || made.st_gid != owner->second)
            && ::fchown(file.get(), owner->first, owner->second) != 0)
            fail(QCoreApplication::translate("SidecarWrite", "The owner of “%1” could not be kept: %2")
                     .arg(targetName, systemErrorText(errno)));
        // fchmod ignores the umask: a kept 0664 stays 0664 even under a umask of 022.
        if (permissions && ::fchmod(file.get(), *permissions) != 0)
            fail(QCoreApplication::translate("SidecarWrite", "The permissions of “%1” could not be kept: %2")
                     .arg(targetName, systemErrorText(errno)));
        if (expected) {
            // As late as it can be: what another program did meanwhile is not written over.
            std::optional<FileVersion> now;
            try {
                now = versionAt(target);
            } catch (const AppError &error) {
                fail(error.message());
            }
            // A target removed meanwhile gives none, which differs from any expected version and
            // is refused as well.
            if (now != expected) {
                removeQuietly(sidecar);
                throw FileChangedError(target);
            }
        }
        if (::rename(sidecarNative.constData(), NativeNames::encode(target).constData()) != 0)
            fail(QCoreApplication::translate("SidecarWrite", "“%1” could not be replaced: %2")
                     .arg(targetName, systemErrorText(errno)));
        // The descriptor still names the file that now has the target's name.
        struct stat renamed { };
        ::fstat(file.get(), &renamed);
        try {
            FileAccess::syncParentFolder(target);
        } catch (const AppError &) {
            // The new file already has the target's name: calling the replace failed would be false.
        }
        return FileVersion::of(renamed);
    }

} // namespace

// The inode tells a file renamed into place from the one it replaced, and the times show a rewrite
// of equal size. A chmod alone changes none of these fields.
FileVersion FileVersion::of(const struct stat &info)
{
    return { info.st_dev, info.st_ino, qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec) };
}

std::optional<FileVersion> versionAt(const QString &path)
{
    const std::optional<ReplacedFile> file = replacedFileAt(path);
    if (!file)
        return std::nullopt;
    return file->version;
}

FileChangedError::FileChangedError(const QString &path)
    : AppError(QCoreApplication::translate("SidecarWrite", "“%1” changed on disk since it was opened.")
                   .arg(QFileInfo(path).fileName()))
{
}

std::optional<ReplacedFile> replacedFileAt(const QString &target)
{
    const QByteArray native = NativeNames::encode(target);
    struct stat link { };
    struct stat info { };
    // lstat looks at the name itself, stat at what it leads to. A dangling link passes the first
    // and gives ENOENT in the second, so it counts as nothing there.
    if (::lstat(native.constData(), &link) != 0 || ::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw AppError(QCoreApplication::translate("SidecarWrite", "The attributes of “%1” could not be read: %2")
                           .arg(QFileInfo(target).fileName(), systemErrorText(errno)));
    }
    // Only the last part of the path is tested for a link, so linked parent folders do not force a
    // write in place. Folders commonly have a link count above one, hence the test for a regular
    // file.
    return ReplacedFile { mode_t(info.st_mode & 07777), info.st_uid, info.st_gid, FileVersion::of(info),
        S_ISLNK(link.st_mode), S_ISREG(info.st_mode) && info.st_nlink > 1 };
}

void replaceWithSidecar(const QString &sidecar, const QString &target, std::optional<mode_t> permissions)
{
    swapIn(sidecar, target, permissions, std::nullopt, std::nullopt);
}

FileVersion replaceWithSidecar(
    const QString &sidecar, const QString &target, const ReplacedFile &kept, const std::optional<FileVersion> &expected)
{
    return swapIn(sidecar, target, kept.permissions, std::pair(kept.owner, kept.group), expected);
}

FileVersion rewriteInPlace(const QString &target, const ContentsReader &read,
    const std::optional<FileVersion> &expected, const QString &lastingCopy)
{
    const QString name = QFileInfo(target).fileName();
    // No O_TRUNC, since the old bytes are still to be copied through this descriptor. O_NONBLOCK
    // keeps a FIFO at the name from holding up the open before S_ISREG turns it away.
    const UniqueFd file(::open(NativeNames::encode(target).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info { };
    if (!file.isValid() || ::fstat(file.get(), &info) != 0)
        throw AppError(QCoreApplication::translate("SidecarWrite", "“%1” could not be opened for writing: %2")
                           .arg(name, systemErrorText(errno)));
    if (!S_ISREG(info.st_mode))
        throw AppError(QCoreApplication::translate("SidecarWrite", "“%1” is not a regular file.").arg(name));
    // Compares the opened file, not the name again, so the version checked belongs to the very
    // inode written below.
    if (expected && FileVersion::of(info) != *expected)
        throw FileChangedError(target);

    const bool privateCopy = lastingCopy.isEmpty();
    const QString copy = privateCopy ? HiddenCopies::newPrivateCopyPath() : lastingCopy;
    std::optional<HiddenCopies::Sidecar> copyRecord;
    if (privateCopy) {
        copyRecord.emplace(copy, target);
        const UniqueFd old(
            ::open(NativeNames::encode(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        int error = old.isValid() ? FileAccess::copyRest(file.get(), old.get()) : errno;
        if (!error && ::fsync(old.get()) != 0)
            error = errno;
        if (!error) {
            try {
                // Unlike in swapIn, a failed folder sync is an error here: the copy's name must
                // survive a power loss before the first old byte is overwritten.
                FileAccess::syncParentFolder(copy);
            } catch (const AppError &) {
                error = EIO;
            }
        }
        if (error) {
            removeQuietly(copy);
            throw AppError(
                QCoreApplication::translate("SidecarWrite", "The old contents of “%1” could not be kept aside: %2")
                    .arg(name, systemErrorText(error)));
        }
    }

    HiddenCopies::Rewrite rewrite(target, info, copy, !privateCopy);
    // Making a private copy leaves the offset at the end of the old bytes; without the seek, the
    // new ones would be appended.
    int error = ::lseek(file.get(), 0, SEEK_SET) == 0 ? writePieces(file.get(), read, rewrite) : errno;
    if (!error)
        error = rewrite.aboutToCut();
    if (!error) {
        // The offset after the last piece is the new length: 6000 new bytes over 10000 old ones
        // leave it at 6000, and ftruncate drops the other 4000.
        const off_t end = ::lseek(file.get(), 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(file.get(), end) != 0 || ::fsync(file.get()) != 0)
            error = errno;
    }
    if (error) {
        // Whole again with its old bytes, or left to the next start to put them back.
        if (rewrite.putBack(file.get()) == 0) {
            // Reached only once the old bytes are back. If putBack fails, neither this nor the
            // removal runs, so the copy stays on the disk.
            rewrite.finish();
            if (privateCopy)
                removeQuietly(copy);
        }
        throw AppError(QCoreApplication::translate("SidecarWrite", "The new contents of “%1” could not be written: %2")
                           .arg(name, systemErrorText(error)));
    }
    // Finished before the copy goes: in the other order, a kill in between would leave an open
    // rewrite whose copy is gone.
    rewrite.finish();
    if (privateCopy)
        removeQuietly(copy);
    struct stat written { };
    ::fstat(file.get(), &written);
    return FileVersion::of(written);
}

FileVersion replaceContents(const QString &target, const QString &purpose, const QByteArray &contents,
    const std::optional<FileVersion> &expected, SidecarRecord record)
{
    const std::optional<ReplacedFile> kept = replacedFileAt(target);
    if (expected && (!kept || kept->version != *expected))
        throw FileChangedError(target);
    if (kept && kept->writesInPlace()) {
        qsizetype given = 0;
        return rewriteInPlace(
            target,
            [&](char *buffer, size_t size) {
                // Once given reaches the end, now is 0, the reader's end mark: ten bytes asked for
                // in fours come as 4, 4, 2 and 0.
                const qsizetype now = qMin(qsizetype(size), contents.size() - given);
                std::memcpy(buffer, contents.constData() + given, size_t(now));
                given += now;
                return ssize_t(now);
            },
            expected);
    }

    const QString sidecar = sidecarPath(target, purpose);
    // Declared outside the if so that the object lives until the function returns, past the
    // rename.
    std::optional<HiddenCopies::Sidecar> recorded;
    if (record == SidecarRecord::recorded)
        recorded.emplace(sidecar, target);
    const auto fail = [&](int error) {
        removeQuietly(sidecar);
        throw AppError(QCoreApplication::translate("SidecarWrite", "The new contents of “%1” could not be written: %2")
                           .arg(QFileInfo(target).fileName(), systemErrorText(error)));
    };
    // Private while the contents go in: a 0600 target must never be readable through its sidecar.
    UniqueFd file(
        ::open(NativeNames::encode(sidecar).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isValid())
        fail(errno);
    if (const int error = writeAll(file.get(), contents))
        fail(error);
    // No fsync here: swapIn opens the sidecar again and syncs it before the rename.
    file.reset();
    // swapIn compares the target with expected once more, as it may have changed during the write.
    // Past this branch expected is none, since a missing target with one was refused above.
    if (kept)
        return replaceWithSidecar(sidecar, target, *kept, expected);
    // A new file gets the mode of any new file once it takes its place.
    return swapIn(sidecar, target, mode_t(FileAccess::newFileMode(target)), std::nullopt, std::nullopt);
}

void createNew(const QString &target, const QString &purpose, const QByteArray &contents)
{
    const QString name = QFileInfo(target).fileName();
    const QString sidecar = sidecarPath(target, purpose);
    const auto fail = [&](int error) {
        removeQuietly(sidecar);
        throw AppError(QCoreApplication::translate("SidecarWrite", "“%1” could not be written: %2")
                           .arg(name, systemErrorText(error)));
    };
    // Opened here, as in replaceContents(): a failure names the file asked for, never its hidden
    // sidecar. The mode is the new file's own, which the rename keeps.
    UniqueFd file(::open(NativeNames::encode(sidecar).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        mode_t(FileAccess::newFileMode(target))));
    if (!file.isValid())
        fail(errno);
    if (const int error = writeAll(file.get(), contents))
        fail(error);
    // Synced before it takes the name, so that a power loss after the rename does not leave the
    // name on missing contents.
    if (::fsync(file.get()) != 0)
        fail(errno);
    file.reset();
    if (renameNoReplace(NativeNames::encode(sidecar).constData(), NativeNames::encode(target).constData()) != 0) {
        const int error = errno;
        removeQuietly(sidecar);
        throw AppError(systemErrorText(error));
    }
    try {
        FileAccess::syncParentFolder(target);
    } catch (const AppError &) {
        // The file is complete under its name; only its durability across a power loss is less sure.
    }
}

// unlink removes a link itself, not what it leads to. It may change errno, so the callers here
// build their message or save the error first.
void removeQuietly(const QString &path)
{
    ::unlink(NativeNames::encode(path).constData());
}

} // namespace SidecarWrite
