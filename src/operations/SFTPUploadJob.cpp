/*
 * Uploads local files and folders one at a time into a remote folder and collects the counts,
 * error lines and failed sources. runSFTPUpload first measures all sources, so that the progress
 * activity can start with a byte total, then sends each through uploadOne, which asks the server
 * about the name and applies the conflict policy. An exception from one item becomes an error
 * line, and the loop goes on with the next.
 */
#include "operations/SFTPUploadJob.h"

#include "core/ProgressCenter.h"
#include "core/SFTPAddress.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace {

QString text(const char *source, int count = -1)
{
    return QCoreApplication::translate("SFTPUploadJob", source, nullptr, count);
}

QUrl childOf(const QUrl &folder, const QString &name)
{
    return SFTPAddress::childLocation(folder, name);
}

// One source to `target`, or beside it: gives where it went, or none when it was skipped.
QCoro::Task<std::optional<QUrl>> uploadOne(
    QUrl source, QUrl target, QUrl destination, FileConflictPolicy policy, SFTPConnectionManager &connections)
{
    // Asked for each item just before it is sent, so names that this job has already uploaded
    // count as taken: of "a/x.txt" and "b/x.txt" in one request, the second meets the first.
    QCoro::Task<bool> asking = connections.itemExists(target);
    if (co_await std::move(asking)) {
        if (policy == FileConflictPolicy::skip)
            co_return std::nullopt;
        if (policy == FileConflictPolicy::keepBoth) {
            QCoro::Task<QUrl> naming
                = connections.uniqueChildURL(destination, PathNames::lastComponent(source.toLocalFile()));
            // target is this coroutine's own copy. Pointing it at the free name makes the return
            // value name the file that was really written.
            target = co_await std::move(naming);
        } else {
            // Gone meanwhile: an ordinary upload, which still never overwrites.
            QCoro::Task<bool> again = connections.itemExists(target);
            if (co_await std::move(again)) {
                QCoro::Task<void> replacing = connections.replaceFile(source, target);
                co_await std::move(replacing);
                co_return target;
            }
        }
    }
    // Reached when the name was free, when keepBoth found another one, or when the file to be
    // replaced has vanished.
    QCoro::Task<void> uploading = connections.uploadItem(source, target);
    co_await std::move(uploading);
    co_return target;
}

// Built outside the coroutine (see DetachedTask.h on GCC 12). A source on a slow or stalled mount
// holds a pool thread, never the GUI thread.
std::function<QList<qint64>()> measureStep(QList<QUrl> sources)
{
    return [sources] {
        // One entry per source in the same order, 0 included, because runSFTPUpload looks sizes up
        // by the source's index.
        QList<qint64> sizes;
        for (const QUrl &source : sources)
            sizes << uploadSourceSize(source);
        return sizes;
    };
}

} // namespace

QString sftpUploadQueueTitle(int count)
{
    return text(QT_TRANSLATE_N_NOOP("SFTPUploadJob", "Upload %n item(s) over SFTP"), count);
}

qint64 uploadSourceSize(const QUrl &source)
{
    struct stat info { };
    // stat follows links, so a link reports the size of what it points to. A failure gives 0 and
    // leaves the total unchanged.
    if (::stat(QFile::encodeName(source.toLocalFile()).constData(), &info) != 0 || info.st_size < 1)
        return 0;
    return qint64(info.st_size);
}

QCoro::Task<SFTPUploadOutcome> runSFTPUpload(SFTPUploadRequest request, SFTPConnectionManager &connections,
    ProgressCenter &progress, std::function<std::function<void()>(QList<QUrl>)> retry)
{
    SFTPUploadOutcome outcome;
    const int count = int(request.sources.size());
    const QList<qint64> sizes = co_await awaitDetached(measureStep(request.sources));
    qint64 totalBytes = 0;
    for (const qint64 size : sizes)
        totalBytes += size;
    // A sum of 0, as with nothing but empty or unreadable files, is passed as no total at all.
    const ProgressHandle handle
        = progress.begin(text(QT_TRANSLATE_N_NOOP("SFTPUploadJob", "Uploading %n item(s) over SFTP…"), count), count,
            totalBytes > 0 ? std::optional<qint64>(totalBytes) : std::nullopt);
    qint64 bytesDone = 0;
    for (int i = 0; i < count; ++i) {
        // After a cancel the remaining sources appear nowhere in the outcome, neither as skipped
        // nor as failed.
        if (handle.isCancelled())
            break;
        const QUrl source = request.sources.at(i);
        const QString name = PathNames::lastComponent(source.toLocalFile());
        progress.update(handle, i, count, name, outcome.uploaded, int(outcome.errorLines.size()));
        std::exception_ptr failure;
        try {
            QCoro::Task<std::optional<QUrl>> sending = uploadOne(
                source, childOf(request.destination, name), request.destination, request.policy, connections);
            const std::optional<QUrl> placed = co_await std::move(sending);
            if (!placed) {
                // A skipped item is neither uploaded nor failed, and there is nothing to extract.
                ++outcome.skipped;
                continue;
            }
            // Works on the place the upload returned, which under keepBoth may have another name.
            // If extraction throws, the source is listed as failed while its archive stays on the
            // server.
            if (request.extract) {
                QCoro::Task<void> extracting
                    = connections.extractArchive(*placed, request.policy == FileConflictPolicy::replace);
                co_await std::move(extracting);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            outcome.errorLines << name + QStringLiteral(": ") + errorDescription(failure);
            outcome.failedSources << source;
        } else {
            ++outcome.uploaded;
        }
        // Failed items add their bytes too, so progress moves past them: with sizes 100, 50 and 30
        // and a failure of the second, 150 of 180 are done after it.
        bytesDone += sizes.at(i);
        progress.update(handle, i + 1, count, name, outcome.uploaded, int(outcome.errorLines.size()), bytesDone);
    }
    // retry may be an empty function. When set, it is called right away with the failed sources
    // only and gives the action to be run later.
    if (!outcome.failedSources.isEmpty() && retry)
        progress.registerRetry(handle, retry(outcome.failedSources));
    const QString message = request.extract
        ? text(QT_TRANSLATE_N_NOOP("SFTPUploadJob", "Uploaded and extracted %n item(s)"), outcome.uploaded)
        : text(QT_TRANSLATE_N_NOOP("SFTPUploadJob", "Uploaded %n item(s)"), outcome.uploaded);
    progress.finish(handle, message, outcome.uploaded, int(outcome.errorLines.size()));
    co_return outcome;
}
