/*
 * Erases listed items for good in two stages, a question and then the erase. The first stage
 * checks eligibility in the background and publishes a request that carries either the targets or
 * a refusal. The second stage takes the confirmed URLs, gets a fresh approval for them and erases
 * the items one after another, collecting errors. Control returns to the pane after each await, so
 * the pane pointer is tested again before it is used.
 */
#include "pane/PaneViewModel.h"

#include "core/ProgressCenter.h"
#include "operations/SecureErase.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"

namespace {

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<std::optional<QString>()> eligibilityWork(const QList<FileItem> &items)
{
    return [items] { return secureEraseEligibilityMessage(items); };
}

std::function<SecureEraseApproval()> approvalWork(const QList<FileItem> &items)
{
    return [items] { return approveSecureErase(items); };
}

std::function<void()> eraseWork(const SecureEraseTarget &target)
{
    return [target] { secureDeleteItem(target); };
}

} // namespace

QCoro::Task<std::optional<QString>> PaneViewModel::secureDeleteAvailability(const QSet<QUrl> &urls)
{
    return awaitDetached(eligibilityWork(listedItemsIn(urls)));
}

void PaneViewModel::beginSecureDeleteSelection()
{
    publishSecureDeleteRequest(this, selection());
}

QCoro::Task<> PaneViewModel::publishSecureDeleteRequest(QPointer<PaneViewModel> pane, QSet<QUrl> urls)
{
    const std::optional<QString> refusal = co_await pane->secureDeleteAvailability(urls);
    if (!pane)
        co_return;
    if (!refusal)
        pane->setSelection(urls);
    // The new id makes this request differ from the previous one even for the same targets, so
    // `setSecureDeleteRequest` stores it and emits its signal.
    pane->setSecureDeleteRequest(SecureDeleteRequest { QUuid::createUuid(), urls, refusal });
}

void PaneViewModel::setSecureDeleteRequest(const std::optional<SecureDeleteRequest> &request)
{
    if (m_secureDeleteRequest == request)
        return;
    m_secureDeleteRequest = request;
    Q_EMIT secureDeleteRequestChanged();
}

void PaneViewModel::secureDeleteSelection(const QSet<QUrl> &urls)
{
    const QList<FileItem> targets = listedItemsIn(urls);
    if (targets.isEmpty() || refusedAtReadOnly(urlsOf(targets)) || refusedWhileOperationRuns())
        return;
    secureDeleteTask(this, targets, urls);
}

QCoro::Task<> PaneViewModel::secureDeleteTask(QPointer<PaneViewModel> pane, QList<FileItem> targets, QSet<QUrl> urls)
{
    // Each item is erased through the folder this check resolved, never a path looked up again.
    const SecureEraseApproval approval = co_await awaitDetached(approvalWork(targets));
    if (!pane)
        co_return;
    if (approval.refusal) {
        pane->setErrorMessage(*approval.refusal);
        co_return;
    }
    // The eligibility was checked off the GUI thread: another operation may have begun meanwhile.
    if (pane->refusedWhileOperationRuns())
        co_return;
    // Read again after the await and reduced by `urls`, so whatever else the user selected
    // meanwhile stays selected.
    QSet<QUrl> selection = pane->selection();
    selection -= urls;
    pane->setSelection(selection);

    ProgressCenter &progress = ProgressCenter::shared();
    const int total = int(targets.size());
    const ProgressHandle handle
        = progress.begin(tr("Securely deleting %n item(s)…", nullptr, total), total, std::nullopt);
    int deleted = 0;
    QStringList errorLines;
    for (int index = 0; index < total; ++index) {
        // Cancelling takes effect between items: an erase that has begun is awaited to its end.
        if (handle.isCancelled())
            break;
        const FileItem &item = targets[index];
        progress.update(handle, index, total, item.name, deleted, int(errorLines.size()));
        try {
            // `approval.targets` is read with the index of `targets`, so both lists must have the
            // same order and length.
            co_await awaitDetached(eraseWork(approval.targets[index]));
            ++deleted;
        } catch (const AppError &error) {
            // A failed item does not stop the loop. With three items of which the second fails,
            // the loop ends with `deleted` 2 and one error line.
            errorLines.append(item.name + QStringLiteral(": ") + error.message());
        }
        progress.update(handle, index + 1, total, item.name, deleted, int(errorLines.size()));
    }
    progress.finish(handle, tr("Securely deleted %n item(s)", nullptr, deleted), deleted, int(errorLines.size()));
    if (!pane)
        co_return;
    pane->reportErrors(errorLines);
    pane->reload();
}
