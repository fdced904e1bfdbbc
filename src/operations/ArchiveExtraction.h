#pragma once

#include "platform/AppError.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Extracting an archive into a new folder of its own beside it.

// An extraction that failed or was stopped and whose folder could not be removed afterwards: the
// message says both, `leftover` only what became of the folder.
class ExtractionLeftoverError : public AppError {
public:
    ExtractionLeftoverError(const QString &message, QString leftover)
        : AppError(message)
        , m_leftover(std::move(leftover))
    {
    }
    const QString &leftover() const noexcept { return m_leftover; }

private:
    QString m_leftover;
};

// One archive to extract: where to, and the tool run that does it.
struct ArchiveExtractionJob {
    QUrl archive;
    QUrl destination; // chosen free when the job is made
    QString executable; // always bsdtar
    QStringList arguments;
    bool createsDestinationBeforeLaunch = true;
};

// bsdtar's safe defaults stay (no -P: no absolute paths, no "..", no extraction through links);
// owners and set-id bits are never restored, which bsdtar would do for root.
QStringList extractionArguments(const QString &archivePath, const QString &destinationPath);

// The job for `archive` in `folder`: the archive's name less its suffix (extractionFolderName), made free
// (uniqueDestinationURL) against what exists and against `reserved`, to which it is then added.
ArchiveExtractionJob makeExtractionJob(const QUrl &archive, const QUrl &folder, QSet<QString> &reserved);

// Runs one job in `workingFolder`, blocking. Throws, leaving nothing of its own behind: AppError
// "File exists" when something took the destination since the job was made (left untouched);
// the system's error when the folder cannot be made or the tool cannot start;
// ArchiveExtractionError for a failure status (a disk that filled up included); ArchiveBrowseError
// when the unpacked tree holds a link out of it or a device, pipe or socket. In every case after
// the folder was made, the folder is removed; when that fails, ExtractionLeftoverError says so.
void runExtractionJob(const ArchiveExtractionJob &job, const QString &workingFolder);
// The same, asking `keepGoing` every few milliseconds while the tool runs: when it says no, the
// tool is killed, the folder removed, and false returned (ExtractionLeftoverError when the folder
// stays).
bool runExtractionJobWhile(
    const ArchiveExtractionJob &job, const QString &workingFolder, const std::function<bool()> &keepGoing);

// Removes a folder an extraction or a browse made, read-only folders inside it included; when
// that fails, the sentence that names the folder and the reason.
std::optional<QString> removeMadeFolder(const QString &path);

// The undo of an extraction: the destinations to the Trash, last first; failures are ignored.
void undoExtraction(const QList<ArchiveExtractionJob> &jobs);
