// Opening items: PaneViewModel's risk gate and dispatch by the item's kind and location.

#include "pane/opening/PaneOpening.h"

#include "core/SuspiciousFileAssessment.h"
#include "locations/LocationBackend.h"
#include "pane/PaneTimeLimits.h"
#include "pane/archives/ArchiveEditWatch.h"
#include "pane/archives/PaneArchives.h"
#include "platform/AppError.h"
#include "platform/DesktopApplications.h"
#include "platform/DetachedTask.h"

namespace {

// Runs on the thread pool: GIO looks at the file's type and starts the program there.
void launchLocalFile(const QString &path, const std::optional<QString> &appID)
{
    if (DesktopApplications::isAppImage(path))
        DesktopApplications::launchAppImage(path); // an application runs itself; a chosen one plays no part
    else if (appID)
        DesktopApplications::openWith(path, *appID);
    else
        DesktopApplications::openWithDefault(path);
}

} // namespace

void PaneViewModel::open(const FileItem &item, const std::optional<QString> &appID)
{
    // Entering a folder runs nothing, so it is never gated, whatever the folder's marks.
    if (!item.isBrowsableFolder()) {
        if (std::optional<SuspiciousFileAssessment> assessment = suspiciousFileAssessment(item)) {
            setSuspiciousFileOpenPrompt(
                SuspiciousFileOpenPrompt { QUuid::createUuid(), item, appID, std::move(*assessment) });
            return;
        }
    }
    performOpen(item, appID);
}

void PaneViewModel::openSelection(const QSet<QUrl> &urls)
{
    const auto first = std::find_if(
        m_items.cbegin(), m_items.cend(), [&](const FileItem &item) { return urls.contains(item.url()); });
    if (first != m_items.cend())
        open(*first);
}

void PaneViewModel::confirmSuspiciousFileOpen()
{
    if (!m_suspiciousFileOpenPrompt)
        return;
    const SuspiciousFileOpenPrompt prompt = std::move(*m_suspiciousFileOpenPrompt);
    setSuspiciousFileOpenPrompt(std::nullopt);
    performOpen(prompt.item, prompt.appID);
}

void PaneViewModel::setSuspiciousFileOpenPrompt(std::optional<SuspiciousFileOpenPrompt> prompt)
{
    m_suspiciousFileOpenPrompt = std::move(prompt);
    Q_EMIT suspiciousFileOpenPromptChanged();
}

void PaneViewModel::performOpen(const FileItem &item, const std::optional<QString> &appID)
{
    const QString path = item.path();
    const auto now = std::chrono::steady_clock::now();
    if (m_lastOpen && m_lastOpen->path == path && now - m_lastOpen->time < PaneTimeLimits::doubleOpenInterval)
        return;
    m_lastOpen = LastOpen { path, now };

    if (item.isSymbolicLink && !item.symlinkTargetExists) {
        setErrorMessage(tr("The symbolic link target is missing or unavailable."));
        return;
    }
    if (LocationBackend::capabilitiesOf(item.url()).remote) {
        if (item.isBrowsableFolder())
            navigate(item.url());
        else if (item.isArchive())
            openRemoteArchive(item);
        else
            openRemoteItem(item, appID);
        return;
    }
    if (item.isBrowsableFolder()) {
        navigate(item.url()); // a link to a folder is entered at the link's own path
        return;
    }
    if (item.isArchiveFile()) {
        browseArchive(*this, item.url(), item.name, item.size);
        return;
    }
    if (const std::optional<ArchiveEditSession> session = archiveEditSessionFor(*this, item.url())) {
        ArchiveEditWatch::openWorkspaceItem(*this, item, appID, *session);
        return;
    }
    // The work is put together here, outside the coroutine (see DetachedTask.h on GCC 12).
    launchLocalItem(this, [path = item.location(), appID] { launchLocalFile(path, appID); });
}

void PaneViewModel::openRemoteArchive(const FileItem &item)
{
    browseRemoteArchive(*this, m_connections, item);
}

QCoro::Task<> launchLocalItem(QPointer<PaneViewModel> pane, std::function<void()> launch)
{
    try {
        co_await awaitDetached(std::move(launch));
    } catch (const AppError &error) {
        // The application never started: say why, in the system's words.
        if (pane)
            pane->setErrorMessage(error.message());
    }
}
