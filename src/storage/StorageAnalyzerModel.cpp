/*
 * Runs folder scans off the GUI thread and publishes their outcome through property signals.
 * startScan takes a ticket from m_request and hands scanTask copies of the folder and options, so
 * later changes do not touch a scan under way. The ticket's stop flag ends the work early, and its
 * number decides on return whether the outcome still counts.
 */
#include "storage/StorageAnalyzerModel.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"

#include <QDir>

namespace {

// Cleaned so that "/home/a/" and "/home/a" count as one folder when scanFolderAt compares them.
QUrl analyzedFolder(const QUrl &url)
{
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<StorageScanResult()> scanAction(
    QString path, bool includeHidden, bool stayOnVolume, LatestRequest::StopFlag stop)
{
    return [path, includeHidden, stayOnVolume, stop] {
        return StorageScan::scanFolder(path, includeHidden, stayOnVolume, [stop] { return !stop->load(); });
    };
}

} // namespace

StorageAnalyzerModel::StorageAnalyzerModel(const QUrl &folderURL, QObject *parent)
    : QObject(parent)
    , m_folderURL(analyzedFolder(folderURL))
{
}

void StorageAnalyzerModel::setIncludeHiddenFiles(bool include)
{
    if (m_includeHiddenFiles == include)
        return;
    m_includeHiddenFiles = include;
    Q_EMIT includeHiddenFilesChanged();
}

void StorageAnalyzerModel::setStayOnCurrentVolume(bool stay)
{
    if (m_stayOnCurrentVolume == stay)
        return;
    m_stayOnCurrentVolume = stay;
    Q_EMIT stayOnCurrentVolumeChanged();
}

void StorageAnalyzerModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void StorageAnalyzerModel::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void StorageAnalyzerModel::startScan()
{
    setErrorMessage({});
    setScanning(true);
    scanTask(this, m_request.begin(), m_folderURL.toLocalFile(), m_includeHiddenFiles, m_stayOnCurrentVolume);
}

void StorageAnalyzerModel::cancelScan()
{
    m_request.retire();
    setScanning(false);
}

void StorageAnalyzerModel::scanFolderAt(const QUrl &folder)
{
    const QUrl standardized = analyzedFolder(folder);
    if (standardized != m_folderURL) {
        m_folderURL = standardized;
        Q_EMIT folderURLChanged();
    }
    startScan();
}

QCoro::Task<> StorageAnalyzerModel::scanTask(QPointer<StorageAnalyzerModel> model, LatestRequest::Ticket request,
    QString path, bool includeHidden, bool stayOnVolume)
{
    // A cancelled scan leaves both of these empty, so it changes nothing but isScanning.
    std::optional<StorageScanResult> result;
    QString failure;
    try {
        result = co_await awaitDetached(scanAction(path, includeHidden, stayOnVolume, request.stop));
    } catch (const CancelledError &) {
    } catch (const AppError &error) {
        failure = error.message();
    }
    // The model may be destroyed during the wait, hence the QPointer. A superseded request leaves
    // isScanning alone, as a newer scan or cancelScan has already set it.
    if (!model || !model->m_request.isCurrent(request.number))
        co_return;
    if (result) {
        // The result lands before isScanning drops; the other way round, a view without a result
        // would briefly see neither a scan nor a result.
        model->m_result = std::move(result);
        Q_EMIT model->resultChanged();
    } else if (!failure.isEmpty())
        model->setErrorMessage(failure);
    model->setScanning(false);
}
