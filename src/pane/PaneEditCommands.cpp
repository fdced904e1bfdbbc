// The edit commands of a pane: copy, cut, paste (items, images, web addresses) and copy of paths.
#include "pane/PaneViewModel.h"

#include "core/ClipboardManager.h"
#include "core/ProgressCenter.h"
#include "operations/PasteFiles.h"
#include "operations/WebDownload.h"
#include "pane/PaneTimeLimits.h"
#include "platform/AppError.h"
#include "platform/ClipboardPaste.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QNetworkAccessManager &sharedNetwork()
{
    static QNetworkAccessManager *network = new QNetworkAccessManager;
    return *network;
}

// The start action of an in-app paste: cut items can be pasted once, copied ones any number of times.
std::function<void()> clearCutClipboard(bool wasCut, ClipboardManager *clipboard)
{
    return [wasCut, clipboard] {
        if (wasCut)
            clipboard->clearAfterCutPaste();
    };
}

std::function<void(bool)> temporaryFolderCleanup(QUrl file)
{
    return [file](bool) { (void)QtConcurrent::run([file] { removeTemporaryPasteFolder(file); }); };
}

QString hostOf(const QUrl &address)
{
    return address.host().isEmpty() ? address.toString() : address.host();
}

} // namespace

void PaneViewModel::copySelection()
{
    const QList<QUrl> urls = urlsOf(selectedItems());
    if (urls.isEmpty())
        return;
    ClipboardManager::shared().copy(urls);
}

void PaneViewModel::cutSelection()
{
    if (refusedInArchiveWorkspace())
        return;
    const QList<QUrl> urls = urlsOf(selectedItems());
    if (urls.isEmpty())
        return;
    ClipboardManager::shared().cut(urls);
}

void PaneViewModel::paste()
{
    if (refusedInArchiveWorkspace())
        return;
    if (ClipboardManager::shared().hasItems() && ClipboardManager::shared().isPasteboardCurrent())
        pasteFromClipboard();
    else
        pasteFromPasteboard();
}

void PaneViewModel::copySelectedPaths()
{
    QStringList paths;
    for (const FileItem &item : selectedItems())
        paths << item.url().path();
    if (paths.isEmpty())
        paths << m_currentURL.path();
    QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}

void PaneViewModel::pasteFromClipboard()
{
    if (!ClipboardManager::shared().hasItems())
        return;
    const QList<QUrl> urls = ClipboardManager::shared().urls();
    const bool isCut = ClipboardManager::shared().isCut();
    const QUrl destination = m_currentURL;
    std::function<void()> start = clearCutClipboard(isCut, &ClipboardManager::shared());
    if (involvesSFTP(urls, destination)) {
        transferItems(urls, destination, isCut, FileConflictPolicy::keepBoth, std::move(start));
        return;
    }
    QPointer<PaneViewModel> pane(this);
    checkConflicts(urls, destination, [pane, urls, destination, isCut, start](FileConflictPolicy policy) {
        if (pane)
            pane->transferItems(urls, destination, isCut, policy, start);
    });
}

void PaneViewModel::pasteFromPasteboard()
{
    const QUrl destination = m_currentURL;
    const ClipboardPaste contents = ClipboardPaste::read(QGuiApplication::clipboard()->mimeData());
    switch (contents.kind) {
    case ClipboardPaste::Kind::files:
        pasteFileURLs(contents.files, destination);
        return;
    case ClipboardPaste::Kind::image:
        pasteImageData(contents.png);
        return;
    case ClipboardPaste::Kind::webAddress:
        pasteWebURL(contents.address);
        return;
    case ClipboardPaste::Kind::nothing:
        break;
    }
    setErrorMessage(tr("The clipboard has nothing Corvalent can paste here."));
}

void PaneViewModel::pasteFileURLs(const QList<QUrl> &urls, const QUrl &destination)
{
    if (SFTPConnectionManager::isSFTPURL(destination)) {
        transferItems(urls, destination, false, FileConflictPolicy::keepBoth);
        return;
    }
    QPointer<PaneViewModel> pane(this);
    checkConflicts(urls, destination, [pane, urls, destination](FileConflictPolicy policy) {
        if (pane)
            pane->transferItems(urls, destination, false, policy);
    });
}

void PaneViewModel::pasteImageData(const QByteArray &png)
{
    const QString name = pastedImageName();
    if (isRemoteLocation()) {
        QUrl file;
        try {
            file = writeToTemporaryPasteFolder(png, name);
        } catch (const AppError &error) {
            setErrorMessage(tr("Cannot paste the image: ") + error.message());
            return;
        }
        transferItems({ file }, m_currentURL, true, FileConflictPolicy::keepBoth, {}, temporaryFolderCleanup(file));
        return;
    }
    createLocalFile(name, png, tr("Paste Image"), tr("Cannot paste the image: "));
}

void PaneViewModel::pasteWebURL(const QUrl &address)
{
    if (refusedWhileOperationRuns())
        return;
    downloadWebURLTask(this, address, m_currentURL);
}

QCoro::Task<> PaneViewModel::downloadWebURLTask(QPointer<PaneViewModel> pane, QUrl address, QUrl destination)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle = progress.begin(tr("Downloading from %1…").arg(hostOf(address)), 1, std::nullopt);
    QNetworkAccessManager &network = sharedNetwork();
    const std::chrono::milliseconds idleLimit = PaneTimeLimits::pasteDownloadIdleLimit;
    QUrl file;
    try {
        QCoro::Task<QUrl> download = downloadToPasteFolder(network, address, idleLimit);
        file = co_await std::move(download);
    } catch (const AppError &error) {
        progress.finish(handle, tr("Download failed"), 0, 1);
        if (pane)
            pane->setErrorMessage(error.message());
        co_return;
    }
    progress.finish(handle, tr("Downloaded %1").arg(PathNames::lastComponent(file.path())), 1, 0);
    if (!pane) {
        removeTemporaryPasteFolder(file);
        co_return;
    }
    pane->transferItems({ file }, destination, true, FileConflictPolicy::keepBoth, {}, temporaryFolderCleanup(file));
}

void PaneViewModel::registerArchiveEditSession(const ArchiveEditSession &session)
{
    m_archiveEditSessions.insert(session.workspaceURL, session);
}

bool PaneViewModel::isArchiveWorkspace() const
{
    if (!m_currentURL.isLocalFile())
        return false;
    const QString current = m_currentURL.toLocalFile();
    for (const ArchiveEditSession &session : m_archiveEditSessions) {
        const QString workspace = session.workspaceURL.toLocalFile();
        if (current == workspace || current.startsWith(workspace + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString PaneViewModel::archiveWorkspaceRefusal()
{
    return tr("ZIP contents can only be changed by editing an existing file with Open or Open With.");
}

bool PaneViewModel::refusedInArchiveWorkspace()
{
    if (!isArchiveWorkspace())
        return false;
    setErrorMessage(archiveWorkspaceRefusal());
    return true;
}

bool PaneViewModel::refusedWhileOperationRuns()
{
    if (!ProgressCenter::shared().isRunning())
        return false;
    setErrorMessage(tr("Wait for the current file operation to finish."));
    return true;
}

std::function<void(const QString &)> PaneViewModel::errorReporter()
{
    return [pane = QPointer<PaneViewModel>(this)](const QString &message) {
        if (pane)
            pane->setErrorMessage(message);
    };
}

void PaneViewModel::selectAndReload(const QSet<QUrl> &selection)
{
    setSelection(selection);
    reload();
}
