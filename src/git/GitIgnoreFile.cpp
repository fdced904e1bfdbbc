#include "git/GitIgnoreFile.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString gitIgnorePurpose = QStringLiteral("gitignore");

} // namespace

GitIgnoreRead readGitIgnoreFile(const QString &path)
{
    GitIgnoreRead read;
    // The work tree's folder is named by its bytes, which need not be UTF-8.
    const int descriptor = ::open(NativeNames::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT)
            read.failure = systemErrorText(errno);
        return read;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        read.failure = file.errorString();
        return read;
    }
    // Taken before the first byte: a change while reading makes the version a later save refuses.
    struct stat info { };
    if (::fstat(file.handle(), &info) == 0)
        read.version = SidecarWrite::FileVersion::of(info);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.failure = file.errorString();
        return read;
    }
    // Invalid bytes come back as replacement characters, which encode differently.
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        read.failure = QCoreApplication::translate("GitToolsModel", "The file is not UTF-8 text.");
    else
        read.text = std::move(text);
    return read;
}

SidecarWrite::FileVersion writeGitIgnoreFile(
    const QString &path, const QByteArray &bytes, const std::optional<SidecarWrite::FileVersion> &read)
{
    if (read)
        return SidecarWrite::replaceContents(path, gitIgnorePurpose, bytes, read);
    if (SidecarWrite::versionAt(path))
        throw SidecarWrite::FileChangedError(path);
    SidecarWrite::createNew(path, gitIgnorePurpose, bytes);
    return SidecarWrite::versionAt(path).value_or(SidecarWrite::FileVersion {});
}
