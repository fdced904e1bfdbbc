/*
 * Unpacks an archive into a folder made for it and checks the result. A job is prepared first,
 * with a free destination and the bsdtar arguments; running it makes the folder, runs the tool and
 * then walks the unpacked tree. A failure or a stop after the folder was made leads to its
 * removal, and a folder that stays is reported as an ExtractionLeftoverError.
 */
#include "operations/ArchiveExtraction.h"

#include "core/ArchiveFolderName.h"
#include "operations/ArchiveChecks.h"
#include "operations/ArchiveTools.h"
#include "operations/OperationErrors.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

#include <cerrno>
#include <sys/stat.h>

namespace {

struct ArchiveExtraction {
    Q_DECLARE_TR_FUNCTIONS(ArchiveExtraction)
};

} // namespace

// Returns the failure as a sentence, so that a caller already handling an error can join the two.
std::optional<QString> removeMadeFolder(const QString &path)
{
    try {
        NoReplaceMove::removeMadeTree(path);
        return std::nullopt;
    } catch (const AppError &error) {
        return ArchiveExtraction::tr("The folder %1 could not be removed: %2")
            .arg(NativeNames::displayed(path), error.message());
    }
}

QStringList extractionArguments(const QString &archivePath, const QString &destinationPath)
{
    return { QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions"), QStringLiteral("-xf"),
        archivePath, QStringLiteral("-C"), destinationPath };
}

ArchiveExtractionJob makeExtractionJob(const QUrl &archive, const QUrl &folder, QSet<QString> &reserved)
{
    const QString name = PathNames::lastComponent(archive.toLocalFile());
    const QUrl candidate = QUrl::fromLocalFile(PathNames::child(folder.toLocalFile(), extractionFolderName(name)));
    const QUrl destination = uniqueDestinationURL(candidate, reserved);
    // Folders of earlier jobs may not exist yet, so only this set keeps two archives that differ
    // just in suffix from getting the same one.
    reserved.insert(destination.toLocalFile());
    // The last value asks for the folder to be made first: bsdtar enters the folder after -C but
    // does not create it.
    return { archive, destination, QString::fromLatin1(bsdtarToolPath),
        extractionArguments(archive.toLocalFile(), destination.toLocalFile()), true };
}

void runExtractionJob(const ArchiveExtractionJob &job, const QString &workingFolder)
{
    // With a keepGoing that always agrees, the result cannot be false and is dropped.
    runExtractionJobWhile(job, workingFolder, [] { return true; });
}

bool runExtractionJobWhile(
    const ArchiveExtractionJob &job, const QString &workingFolder, const std::function<bool()> &keepGoing)
{
    const QString destination = job.destination.toLocalFile();
    // This check and the mkdir stand before the try block, because the clean-up there would delete
    // a folder that this job did not make.
    if (fileOrLinkExists(job.destination))
        throw AppError(systemErrorText(EEXIST));
    if (job.createsDestinationBeforeLaunch) {
        // mkdir never takes over a folder that appeared since the check: that one is not ours.
        if (::mkdir(NativeNames::encode(destination).constData(), 0777) != 0)
            throw AppError(systemErrorText(errno));
    }
    // Stays empty when keepGoing stopped the tool. A crash gives -1, which counts as a failure
    // like any other status but 0.
    std::optional<int> status;
    try {
        status = runProcessWhile(job.executable, job.arguments, workingFolder, keepGoing);
        if (status && *status != 0)
            throw ArchiveExtractionError(PathNames::lastComponent(job.executable), *status);
        if (status)
            validateExtractedTree(job.destination, UnpackedFor::extraction);
    } catch (const AppError &error) {
        if (const std::optional<QString> leftover = removeMadeFolder(destination))
            throw ExtractionLeftoverError(error.message() + QLatin1Char(' ') + *leftover, *leftover);
        throw;
    } catch (...) {
        // Other exceptions are passed on unchanged, even when the folder could not be removed.
        removeMadeFolder(destination);
        throw;
    }
    // A stop has no error of its own, so the sentence about the folder serves as both message and
    // leftover.
    if (!status) {
        if (const std::optional<QString> leftover = removeMadeFolder(destination))
            throw ExtractionLeftoverError(*leftover, *leftover);
        return false;
    }
    return true;
}

void undoExtraction(const QList<ArchiveExtractionJob> &jobs)
{
    for (auto job = jobs.crbegin(); job != jobs.crend(); ++job)
        trashItem(job->destination);
}
