// Quick Look of a pane's selection, with local copies made first for items on a server.

#include "pane/PaneViewModel.h"

#include "core/ProgressCenter.h"
#include "core/SuspiciousFileAssessment.h"
#include "locations/LocationBackend.h"
#include "pane/opening/QuickLookController.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

// Local items toggle the preview window, while remote ones are copied first and then always shown.
void PaneViewModel::quickLookSelection()
{
    const QList<FileItem> items = selectedItems();
    if (items.isEmpty())
        return;
    // One flagged item refuses the whole selection, and does so before any download begins.
    for (const FileItem &item : items) {
        if (suspiciousFileAssessment(item)) {
            setErrorMessage(tr("Quick Look is disabled for %1 because it is a potentially risky file. Use the file "
                               "details to review the warning before opening it.")
                                .arg(item.name));
            return;
        }
    }
    // A single remote item sends the whole selection through the copying path.
    const bool remote = std::any_of(items.cbegin(), items.cend(),
        [](const FileItem &item) { return LocationBackend::capabilitiesOf(item.url()).remote; });
    if (remote) {
        if (!refusedWhileOperationRuns())
            prepareRemotePreview(this, m_connections, items);
        return;
    }
    QList<QUrl> urls;
    for (const FileItem &item : items)
        urls.append(item.url());
    QuickLookController::shared().toggle(urls);
}

// Runs on after the pane has closed: the copies are still shown, and only the error report is
// lost.
QCoro::Task<> PaneViewModel::prepareRemotePreview(
    QPointer<PaneViewModel> pane, QPointer<SFTPConnectionManager> connections, QList<FileItem> items)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const int total = int(items.size());
    const ProgressHandle handle = progress.begin(tr("Preparing remote preview…"), total, std::nullopt);
    QList<QUrl> copies;
    QStringList failures;
    for (int i = 0; i < total; ++i) {
        const FileItem &item = items.at(i);
        if (item.isBrowsableFolder())
            continue; // folders are not previewed, and count neither way
        progress.update(handle, i, total, item.name, int(copies.size()), int(failures.size()));
        try {
            // The manager is looked up afresh for each item, because it can go away during the
            // previous download.
            copies.append(co_await SFTPConnectionManager::live(connections).downloadToTemporaryLocation(item.url()));
        } catch (...) {
            // A failure is noted and the loop goes on, so the other items still get their preview.
            // A folder, one good file and one failing file end as 1 copied and 1 failed.
            failures.append(item.name + QStringLiteral(": ") + errorDescription(std::current_exception()));
        }
    }
    progress.finish(handle, tr("Remote preview ready"), int(copies.size()), int(failures.size()));
    if (pane)
        pane->reportErrors(failures);
    // Calls show rather than toggle, which would hide a window that is already open when the
    // copies arrive.
    if (!copies.isEmpty())
        QuickLookController::shared().show(copies);
}
