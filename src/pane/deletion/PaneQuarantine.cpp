/*
 * Moves the suspicious local items among a set of URLs into the quarantine folder as one
 * background operation. The pane filters its listing, checks that the operation may start and
 * drops the targets from its selection. A coroutine then runs the move off the calling thread,
 * closes the progress entry and, if the pane still exists, reports the errors and reloads.
 */
#include "pane/PaneViewModel.h"

#include "core/ProgressCenter.h"
#include "core/SuspiciousFileAssessment.h"
#include "operations/Quarantine.h"
#include "platform/DetachedTask.h"

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<QuarantineResult()> quarantineWork(const QList<FileItem> &targets)
{
    // The returned function owns this list, so it needs nothing of the caller's `targets` when it
    // runs later.
    QList<QUrl> urls;
    urls.reserve(targets.size());
    for (const FileItem &item : targets)
        urls.append(item.url());
    return [urls, folder = quarantineFolderPath()] { return moveItemsToQuarantine(urls, folder); };
}

} // namespace

QList<FileItem> PaneViewModel::listedItemsIn(const QSet<QUrl> &urls) const
{
    QList<FileItem> listed;
    for (const FileItem &item : m_items)
        if (urls.contains(item.url()))
            listed.append(item);
    return listed;
}

void PaneViewModel::quarantineItems(const QSet<QUrl> &urls)
{
    QList<FileItem> targets;
    for (const FileItem &item : listedItemsIn(urls))
        if (item.isLocal() && suspiciousFileAssessment(item))
            targets.append(item);
    if (targets.isEmpty() || refusedAtReadOnly(urlsOf(targets)) || refusedWhileOperationRuns())
        return;
    QSet<QUrl> selection = this->selection();
    for (const FileItem &item : targets)
        selection.remove(item.url());
    setSelection(selection);
    quarantineTask(this, targets);
}

QCoro::Task<> PaneViewModel::quarantineTask(QPointer<PaneViewModel> pane, QList<FileItem> targets)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle
        = progress.begin(tr("Moving %n item(s) to Corvalent Quarantine…", nullptr, int(targets.size())),
            int(targets.size()), std::nullopt);
    const QuarantineResult result = co_await awaitDetached(quarantineWork(targets));
    progress.finish(handle, tr("Moved %n item(s) to Corvalent Quarantine", nullptr, result.movedCount),
        result.movedCount, int(result.errorLines.size()));
    // The pane may have been destroyed during the await. The progress entry is finished before
    // this test, so it ends either way.
    if (!pane)
        co_return;
    pane->reportErrors(result.errorLines);
    pane->reload();
}
