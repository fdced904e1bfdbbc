#include "platform/SidecarWrite.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/NativeNames.h"
#include "platform/RenameNoReplace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes every byte of `contents`; gives 0 or the errno of the failure.
int writeAll(const UniqueFd &file, const QByteArray &contents)
{
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(file.get(), data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        left -= written;
    }
    return 0;
}

} // namespace

namespace SidecarWrite {

QByteArray hiddenName(QByteArrayView name, QByteArrayView tail)
{
    qsizetype kept = qMin(name.size(), qMax<qsizetype>(0, maximumNameBytes - 1 - tail.size()));
    // Never inside a character: back to the lead byte of one that the cut would split. Bytes that
    // are no UTF-8 are units of their own.
    if (kept < name.size()) {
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
    if (errno == ENOENT)
        return std::nullopt;
    throw AppError(QCoreApplication::translate("SidecarWrite", "The attributes of “%1” could not be read: %2")
                       .arg(QFileInfo(target).fileName(), systemErrorText(errno)));
}

void replaceWithSidecar(const QString &sidecar, const QString &target, std::optional<mode_t> permissions)
{
    const QString targetName = QFileInfo(target).fileName();
    const auto fail = [&](const QString &message) {
        removeQuietly(sidecar);
        throw AppError(message);
    };
    const QByteArray sidecarNative = NativeNames::encode(sidecar);
    UniqueFd file(::open(sidecarNative.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isValid() || ::fsync(file.get()) != 0)
        fail(
            QCoreApplication::translate("SidecarWrite", "The new contents of “%1” could not be written to the disk: %2")
                .arg(targetName, systemErrorText(errno)));
    if (permissions && ::fchmod(file.get(), *permissions) != 0)
        fail(QCoreApplication::translate("SidecarWrite", "The permissions of “%1” could not be kept: %2")
                 .arg(targetName, systemErrorText(errno)));
    file.reset();
    if (::rename(sidecarNative.constData(), NativeNames::encode(target).constData()) != 0)
        fail(QCoreApplication::translate("SidecarWrite", "“%1” could not be replaced: %2")
                 .arg(targetName, systemErrorText(errno)));
    try {
        FileAccess::syncParentFolder(target);
    } catch (const AppError &) {
        // The new file already has the target's name: calling the replace failed would be false.
    }
}

void replaceContents(const QString &target, const QString &purpose, const QByteArray &contents)
{
    const std::optional<mode_t> permissions = permissionsOf(target);
    const QString sidecar = sidecarPath(target, purpose);
    UniqueFd file = FileAccess::createExclusive(sidecar);
    const auto fail = [&](int error) {
        removeQuietly(sidecar);
        throw AppError(QCoreApplication::translate("SidecarWrite", "The new contents of “%1” could not be written: %2")
                           .arg(QFileInfo(target).fileName(), systemErrorText(error)));
    };
    // Private while the contents go in: a 0600 target must never be readable through its sidecar.
    // A new file gets back the mode it was created with when it takes its place.
    struct stat created { };
    if (::fstat(file.get(), &created) != 0 || ::fchmod(file.get(), 0600) != 0)
        fail(errno);
    if (const int error = writeAll(file, contents))
        fail(error);
    file.reset();
    replaceWithSidecar(sidecar, target, permissions.value_or(created.st_mode & 07777));
}

void createNew(const QString &target, const QString &purpose, const QByteArray &contents)
{
    const QString name = QFileInfo(target).fileName();
    const QString sidecar = sidecarPath(target, purpose);
    UniqueFd file = FileAccess::createExclusive(sidecar);
    const auto fail = [&](int error) {
        removeQuietly(sidecar);
        throw AppError(QCoreApplication::translate("SidecarWrite", "“%1” could not be written: %2")
                           .arg(name, systemErrorText(error)));
    };
    if (const int error = writeAll(file, contents))
        fail(error);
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

void removeQuietly(const QString &path)
{
    ::unlink(NativeNames::encode(path).constData());
}

} // namespace SidecarWrite
