/*
 * Packs a folder with the external zip tool and swaps the result in for an existing archive. The
 * calling thread notes the old permissions, waits while zip fills the sidecar, and then hands both
 * to SidecarWrite for the replacement. If zip cannot start or fails, the sidecar is removed before
 * the throw.
 */
#include "operations/ZipArchive.h"

#include "operations/ArchiveEditorError.h"
#include "operations/ArchiveTools.h"
#include "platform/ChildProcess.h"
#include "platform/PathNames.h"
#include "platform/SidecarWrite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

bool isZipArchive(const QUrl &url)
{
    return PathNames::extension(url.path()).compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

void rebuildZipArchive(const QUrl &archiveURL, const QUrl &folderURL)
{
    rebuildZipArchive(archiveURL, folderURL, QString::fromLatin1(zipToolPath));
}

void rebuildZipArchive(const QUrl &archiveURL, const QUrl &folderURL, const QString &zipTool)
{
    const QString archive = archiveURL.toLocalFile();
    const QString sidecar = SidecarWrite::sidecarPath(archive, QStringLiteral("edit"), QStringLiteral(".zip"));
    const std::optional<mode_t> permissions = SidecarWrite::permissionsOf(archive);
    if (!permissions)
        throw AppError(QCoreApplication::translate("ZipArchive", "The archive “%1” could not be read: %2")
                           .arg(QFileInfo(archive).fileName(), systemErrorText(ENOENT)));

    QProcess zip;
    zip.setProgram(zipTool);
    // zip runs inside the folder and is given ".", so entry names are relative to it and no shell
    // pattern can leave out hidden names. For the same reason the sidecar must be an absolute
    // path.
    zip.setArguments(
        { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"), sidecar, QStringLiteral(".") });
    zip.setWorkingDirectory(folderURL.toLocalFile());
    zip.setProcessEnvironment(archiveToolEnvironment());
    // With the null device as input, zip meets the end of input instead of waiting for an answer.
    zip.setStandardInputFile(QProcess::nullDevice());
    zip.setStandardOutputFile(QProcess::nullDevice());
    // Only the owner may read the new archive until it gets the old one's permissions.
    ChildProcess::endWithApplication(zip, [] { ::umask(077); });
    zip.start();
    if (!zip.waitForStarted(-1)) {
        SidecarWrite::removeQuietly(sidecar);
        throw AppError(
            QCoreApplication::translate("ZipArchive", "The zip tool could not be started: %1").arg(zip.errorString()));
    }
    // QProcess keeps draining standard error while it waits, so a talkative zip never stalls.
    zip.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a zip ended by a signal is caught
    // by the first test.
    if (zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0) {
        QString message = QString::fromUtf8(zip.readAllStandardError()).trimmed();
        if (message.isEmpty())
            message = QCoreApplication::translate("ZipArchive", "The ZIP archive could not be rebuilt.");
        SidecarWrite::removeQuietly(sidecar);
        throw ArchiveEditorError(message);
    }
    // Reached only after zip has ended with code 0, so a half-written sidecar never takes the
    // archive's place.
    SidecarWrite::replaceWithSidecar(sidecar, archive, permissions);
}
