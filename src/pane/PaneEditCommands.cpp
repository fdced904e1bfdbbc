// The edit commands of a pane: copy, cut, paste (items, images, web addresses) and copy of paths.
#include "pane/PaneEditCommands.h"

#include "core/BrowsedArchives.h"
#include "core/ClipboardManager.h"
#include "core/ProgressCenter.h"
#include "operations/PasteFiles.h"
#include "operations/WebDownload.h"
#include "pane/PaneNewItems.h"
#include "pane/PaneTimeLimits.h"
#include "pane/PaneViewModel.h"
#include "platform/AppError.h"
#include "platform/ClipboardPaste.h"
#include "platform/PathNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Made at the first download and never deleted, so no destructor runs during program exit, after
// the application object is gone. It belongs to the thread that first calls this.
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

// The start action of a paste of another program's cut: the files are leaving their place.
std::function<void()> clearOthersCut(QList<QUrl> files, ClipboardManager *clipboard)
{
    return [files = std::move(files), clipboard] { clipboard->clearSystemCut(files); };
}

// An end action for a transfer: the outcome it is given is ignored, because the temporary folder
// has to go either way. The removal runs on a pool thread, so the caller does not wait for the
// disk.
std::function<void(bool)> temporaryFolderCleanup(QUrl file)
{
    return [file](bool) { (void)QtConcurrent::run([file] { removeTemporaryPasteFolder(file); }); };
}

QString hostOf(const QUrl &address)
{
    // An address without a host is shown whole, so the progress text does not end in an empty
    // name.
    return address.host().isEmpty() ? address.toString() : address.host();
}

} // namespace

void PaneViewModel::copySelection()
{
    // With nothing selected, the clipboard keeps what it held.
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
    // A cut ends in a move, so it is refused where the items are read-only; `copySelection` needs
    // no such test. `pasteFromClipboard` asks again, as the paste may come much later.
    if (urls.isEmpty() || refusedAtReadOnly(urls))
        return;
    ClipboardManager::shared().cut(urls);
}

void PaneViewModel::paste()
{
    if (refusedInArchiveWorkspace())
        return;
    // The app's own list is used only while both tests pass. Otherwise the system clipboard
    // decides, so an older copy made here does not hide a newer one from another program.
    if (ClipboardManager::shared().hasItems() && ClipboardManager::shared().isPasteboardCurrent())
        pasteFromClipboard();
    else
        pasteFromPasteboard();
}

void PaneViewModel::copySelectedPaths()
{
    // Inside a browsed archive, the archive's path and the path inside it, as the status bar shows
    // them: the private workspace the items were unpacked into is no place the user knows.
    QStringList paths;
    for (const FileItem &item : selectedItems())
        paths << BrowsedArchives::shownPath(item.url());
    // Without a selection, the path of the folder shown is copied.
    if (paths.isEmpty())
        paths << BrowsedArchives::shownPath(m_currentURL);
    QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}

void PaneViewModel::pasteFromClipboard()
{
    if (!ClipboardManager::shared().hasItems())
        return;
    const QList<QUrl> urls = ClipboardManager::shared().urls();
    const bool isCut = ClipboardManager::shared().isCut();
    if (isCut && refusedAtReadOnly(urls))
        return;
    // Taken now, because the answer about conflicts may come after the pane has moved to another
    // folder.
    const QUrl destination = m_currentURL;
    // Only made here and handed on with the transfer: if the conflict check never calls back, or
    // the pane is gone by then, the cut stays on the clipboard.
    std::function<void()> start = clearCutClipboard(isCut, &ClipboardManager::shared());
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
        pasteFileURLs(contents.files, destination, contents.isCut);
        return;
    case ClipboardPaste::Kind::image:
        pasteImageData(contents.png);
        return;
    case ClipboardPaste::Kind::webAddress:
        pasteWebURL(contents.address);
        return;
    // The other kinds return from the switch, so only an unusable clipboard reaches the message
    // below.
    case ClipboardPaste::Kind::nothing:
        break;
    }
    setErrorMessage(tr("The clipboard has nothing Corvalent can paste here."));
}

void PaneViewModel::pasteFileURLs(const QList<QUrl> &urls, const QUrl &destination, bool isCut)
{
    if (isCut && refusedAtReadOnly(urls))
        return;
    // A copy gets an empty function, meaning there is nothing to do at the start, as
    // `downloadWebURL` does with `{}`.
    std::function<void()> start = isCut ? clearOthersCut(urls, &ClipboardManager::shared()) : std::function<void()>();
    QPointer<PaneViewModel> pane(this);
    checkConflicts(urls, destination, [pane, urls, destination, isCut, start](FileConflictPolicy policy) {
        if (pane)
            pane->transferItems(urls, destination, isCut, policy, start);
    });
}

void PaneViewModel::pasteImageData(const QByteArray &png)
{
    // The bytes are already at hand, so unlike a web address an image needs no download, temporary
    // folder or transfer.
    createNewItem(*this, pastedImageName(), png, tr("Paste Image"), tr("Cannot paste the image: "));
}

void PaneViewModel::pasteWebURL(const QUrl &address)
{
    // Tested before the download starts, so nothing is fetched for a paste that is refused.
    if (refusedWhileOperationRuns())
        return;
    downloadWebURL(this, address, m_currentURL);
}

// The download goes on when the pane goes away; its file is then removed again.
QCoro::Task<> downloadWebURL(QPointer<PaneViewModel> pane, QUrl address, QUrl destination)
{
    // The parameters are copies because the coroutine outlives the call that started it.
    // `destination` thus stays the folder shown when the paste was given, wherever the pane goes
    // during the download.
    ProgressCenter &progress = ProgressCenter::shared();
    // The whole download counts as one step, so it finishes with 0 done and 1 failed, or 1 done
    // and 0 failed.
    const ProgressHandle handle
        = progress.begin(PaneViewModel::tr("Downloading from %1…").arg(hostOf(address)), 1, std::nullopt);
    QNetworkAccessManager &network = sharedNetwork();
    const std::chrono::milliseconds idleLimit = PaneTimeLimits::pasteDownloadIdleLimit;
    QUrl file;
    try {
        QCoro::Task<QUrl> download = downloadToPasteFolder(network, address, idleLimit);
        file = co_await std::move(download);
    } catch (const AppError &error) {
        progress.finish(handle, PaneViewModel::tr("Download failed"), 0, 1);
        if (pane)
            pane->setErrorMessage(error.message());
        co_return;
    }
    // Comes before the test of `pane`, so the progress entry is closed even when the pane has
    // gone.
    progress.finish(handle, PaneViewModel::tr("Downloaded %1").arg(PathNames::lastComponent(file.path())), 1, 0);
    if (!pane) {
        temporaryFolderCleanup(file)(false);
        co_return;
    }
    // The file is moved out of its temporary folder, not copied. The policy is fixed to
    // `keepBoth`, so no conflict check is made first, and the cleanup goes along as the end
    // action.
    pane->transferItems({ file }, destination, true, FileConflictPolicy::keepBoth, {}, temporaryFolderCleanup(file));
}
