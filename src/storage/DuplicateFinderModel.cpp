/*
 * Runs a duplicate scan in the background and turns its outcome into the model's state. startScan
 * clears the old groups and hands the folder and a stop token to the coroutine in Scan, which
 * awaits the work and passes the groups or an error text to finish. Every scan gets a stop source
 * of its own, so stopping one leaves its successor alone.
 */
#include "storage/DuplicateFinderModel.h"

#include "core/StoredLocation.h"
#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"
#include "storage/DuplicateScan.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<QList<DuplicateGroup>()> duplicateScanAction(QUrl folder, std::stop_token stop)
{
    // Captured by value because the action runs later, away from the caller. The check sits inside
    // it so that a folder that is not local fails by the same route as a scan error.
    return [folder, stop] {
        if (!folder.isLocalFile())
            throw AppError(
                QCoreApplication::translate("DuplicateFinderModel", "Duplicates are found in local folders only."));
        return DuplicateScan::findDuplicates(folder.toLocalFile(), stop);
    };
}

} // namespace

struct DuplicateFinderModel::Scan {
    static QCoro::Task<> go(QPointer<DuplicateFinderModel> self, QUrl folder, std::stop_token stop)
    {
        QList<DuplicateGroup> groups;
        std::optional<QString> failure;
        try {
            groups = co_await awaitDetached(duplicateScanAction(folder, stop));
        } catch (const CancelledError &) {
            // No finish here: `m_isScanning` now belongs to the scan that took over, or the model
            // is being destroyed.
            co_return;
        } catch (const AppError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        // A later scan or the model's end stopped this one: what it found is not wanted.
        if (stop.stop_requested() || !self)
            co_return;
        self->finish(std::move(groups), std::move(failure));
    }
};

DuplicateFinderModel::DuplicateFinderModel(const QUrl &folder, QObject *parent)
    : QObject(parent)
    , m_folderURL(StoredLocation::standardized(folder))
{
}

DuplicateFinderModel::~DuplicateFinderModel()
{
    m_stop.request_stop();
}

void DuplicateFinderModel::setFolderURL(const QUrl &folder)
{
    const QUrl standardized = StoredLocation::standardized(folder);
    if (standardized == m_folderURL)
        return;
    m_folderURL = standardized;
    Q_EMIT folderURLChanged();
}

void DuplicateFinderModel::clearErrorMessage()
{
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    Q_EMIT errorMessageChanged();
}

// Counts the copy to be kept as well: groups of 3 and 2 files give 5.
qsizetype DuplicateFinderModel::duplicateFileCount() const
{
    qsizetype count = 0;
    for (const DuplicateGroup &group : m_groups)
        count += group.files.size();
    return count;
}

qint64 DuplicateFinderModel::reclaimableBytes() const
{
    qint64 bytes = 0;
    for (const DuplicateGroup &group : m_groups)
        bytes += group.reclaimableBytes();
    return bytes;
}

void DuplicateFinderModel::startScan()
{
    // The old source must be stopped before it is replaced, as the running scan's token stays tied
    // to it.
    m_stop.request_stop();
    m_stop = std::stop_source();
    const bool hadGroups = !m_groups.isEmpty();
    m_groups.clear();
    m_hasScanned = false;
    if (hadGroups)
        Q_EMIT groupsChanged();
    // On a restart the flag is already true, so no change is signalled.
    if (!m_isScanning) {
        m_isScanning = true;
        Q_EMIT isScanningChanged();
    }
    Scan::go(this, m_folderURL, m_stop.get_token());
}

// Sets the fields before the first signal, because a listener to one signal may read the others. A
// success leaves an earlier error message in place until clearErrorMessage.
void DuplicateFinderModel::finish(QList<DuplicateGroup> groups, std::optional<QString> failure)
{
    m_groups = std::move(groups);
    m_isScanning = false;
    m_hasScanned = !failure;
    if (failure) {
        m_errorMessage = std::move(failure);
        Q_EMIT errorMessageChanged();
    }
    Q_EMIT groupsChanged();
    Q_EMIT isScanningChanged();
}

#include "moc_DuplicateFinderModel.cpp"
