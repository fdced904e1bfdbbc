/*
 * Picks the archives out of a selection and unpacks them on their servers. remoteArchivesAmong
 * does the filtering; runRemoteExtraction takes its list as given and lets runRemoteItems drive
 * one extractArchive call per entry.
 */
#include "operations/RemoteExtractionJob.h"

#include "operations/RemoteItemRun.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>

namespace {

// Callers pass a literal marked with QT_TRANSLATE_N_NOOP, since lupdate cannot see a text through
// the `source` variable. The context in the mark must equal the one used here, or the translation
// is not found.
QString extractionText(const char *source, int count)
{
    return QCoreApplication::translate("RemoteExtractionJob", source, nullptr, count);
}

// Built outside the coroutine (see DetachedTask.h on lambda captures).
std::function<QCoro::Task<void>(int)> extractStep(
    QList<FileItem> archives, bool replaceExisting, SFTPConnectionManager &connections)
{
    // One replaceExisting choice holds for the whole run; the archives are copied into the step,
    // the connection manager must outlive it.
    return [archives, replaceExisting, &connections](
               int i) { return connections.extractArchive(archives.at(i).url(), replaceExisting); };
}

QString extractedMessage(int count)
{
    return extractionText(QT_TRANSLATE_N_NOOP("RemoteExtractionJob", "Extracted %n archive(s)"), count);
}

} // namespace

QString remoteExtractionQueueTitle(int count)
{
    return extractionText(QT_TRANSLATE_N_NOOP("RemoteExtractionJob", "Extract %n SFTP archive(s)"), count);
}

QList<FileItem> remoteArchivesAmong(const QList<FileItem> &items)
{
    QList<FileItem> archives;
    for (const FileItem &item : items) {
        // For a link the target's kind decides, so a link to a folder is left out even if it is
        // named like an archive.
        const bool folder = item.isSymbolicLink ? item.symlinkTargetIsDirectory : item.isDirectory;
        // The extension is lowered before the lookup, so "ZIP" is looked up as "zip".
        if (SFTPConnectionManager::isSFTPURL(item.url()) && !folder
            && archiveExtensions().contains(PathNames::extension(item.url().path()).toLower()))
            archives << item;
    }
    return archives;
}

QCoro::Task<QStringList> runRemoteExtraction(
    QList<FileItem> archives, bool replaceExisting, SFTPConnectionManager &connections, ProgressCenter &progress)
{
    QStringList names;
    for (const FileItem &archive : std::as_const(archives))
        names << archive.name;
    QCoro::Task<RemoteItemTally> running = runRemoteItems(progress,
        extractionText(QT_TRANSLATE_N_NOOP("RemoteExtractionJob", "Extracting %n archive(s) on SFTP server…"),
            int(archives.size())),
        names, extractStep(archives, replaceExisting, connections), extractedMessage);
    const RemoteItemTally tally = co_await std::move(running);
    // Only the lines are passed on: a cancelled run returns those gathered up to then, just like a
    // completed one.
    co_return tally.errorLines;
}
