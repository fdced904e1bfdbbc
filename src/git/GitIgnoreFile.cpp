#include "git/GitIgnoreFile.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace {

const QString gitIgnorePurpose = QStringLiteral("gitignore");

} // namespace

GitIgnoreRead readGitIgnoreFile(const QString &path)
{
    GitIgnoreRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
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
