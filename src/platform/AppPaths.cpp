/*
 * Works out where the application's data and temporary folders are and creates them on demand. The
 * functions ending in "Location" or "Path" only build a string; their counterparts create the
 * folder and throw AppError on failure. Temporary folders nest: the per-user base is checked
 * first, then the named folder inside it, and makeRequestFolder() adds a unique one under a given
 * parent.
 */
#include "platform/AppPaths.h"

#include "platform/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates `path` as a 0700 folder when missing and checks that it is ours: a real directory,
// owned by this user, reachable by nobody else. A link or someone else's folder is refused.
void ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Creating without asking first whether the folder exists leaves no gap between the two steps;
    // one that is already there goes on to the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw AppError(QCoreApplication::translate("AppPaths", "The folder %1 could not be created: %2")
                           .arg(path, systemErrorText(errno)));
    struct stat info { };
    // lstat describes a link itself, not its target, so a link to a directory fails the S_ISDIR
    // test.
    if (::lstat(native.constData(), &info) != 0)
        throw AppError(QCoreApplication::translate("AppPaths", "The folder %1 could not be read: %2")
                           .arg(path, systemErrorText(errno)));
    // The mask 0077 covers all group and other bits: mode 0700 leaves 0 and passes, 0750 leaves
    // 0050 and is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)
        throw AppError(QCoreApplication::translate(
            "AppPaths", "The temporary folder %1 is not private to this user. Remove it and try again.")
                           .arg(path));
}

} // namespace

namespace AppPaths {

QString applicationFolderPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Corvalent");
}

QString applicationFolder()
{
    const QString folder = applicationFolderPath();
    // mkdir makes a single level, so the parents must exist first. The last level is left to
    // mkdir, which sets its mode to 0700 at creation.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw AppError(QCoreApplication::translate("AppPaths", "The folder %1 could not be created: %2")
                           .arg(folder, systemErrorText(errno)));
    return folder;
}

QString privateTempBaseLocation()
{
    QString tmp = qEnvironmentVariable("TMPDIR");
    if (tmp.isEmpty())
        tmp = QStringLiteral("/tmp");
    // Turns "/var/tmp//" into "/var/tmp"; the size test keeps a lone "/" from becoming empty.
    while (tmp.size() > 1 && tmp.endsWith(QLatin1Char('/')))
        tmp.chop(1);
    return tmp + QStringLiteral("/corvalent-") + QString::number(::getuid());
}

QString privateTempBase()
{
    const QString base = privateTempBaseLocation();
    ensurePrivateFolder(base);
    return base;
}

QString namedTempFolder(const QString &name)
{
    // The base is created and checked again on each call, before anything inside it is used.
    const QString folder = privateTempBase() + QLatin1Char('/') + name;
    ensurePrivateFolder(folder);
    return folder;
}

QString makeRequestFolder(const QString &parent)
{
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer,
    // which then holds the result. `parent` must already exist.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        throw AppError(QCoreApplication::translate("AppPaths", "The folder %1 could not be created: %2")
                           .arg(parent, systemErrorText(errno)));
    return QFile::decodeName(pattern);
}

} // namespace AppPaths
