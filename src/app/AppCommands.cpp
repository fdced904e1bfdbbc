#include "app/AppCommands.h"

#include "app/CorvalentAboutWindowController.h"
#include "app/CorvalentAppDelegate.h"
#include "app/CorvalentMainWindow.h"
#include "commands/CommandRules.h"
#include "commands/Commands.h"
#include "connections/SFTPRemoteTerminalSheet.h"
#include "git/GitToolsView.h"
#include "inspect/ChecksumToolView.h"
#include "inspect/FileCompareView.h"
#include "inspect/HexEditorView.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "settings/AutoUpdateManager.h"
#include "sftp_tools/SFTPFolderSyncSheet.h"
#include "sftp_tools/SFTPPermissionsSheet.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "storage/ProductivityToolsWindow.h"
#include "storage/StorageUtilitiesWindow.h"
#include "utilities/FeedbackWindowController.h"
#include "utilities/PHPPasswordHashView.h"
#include "vault/SecureVaultView.h"
#include "views/window/ContentView.h"
#include "views/window/WindowSheets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

void setWindowHandler(CommandID id)
{
    Commands::setHandler(id, { [id] {
        if (CorvalentMainWindow *window = CorvalentMainWindow::registered())
            window->runWindowCommand(id);
    } });
}

// A tool's sheet over the main window, through its flag.
void setSheetHandler(CommandID id, WindowSheet sheet)
{
    Commands::setHandler(id, { [sheet] {
        if (CorvalentMainWindow *window = CorvalentMainWindow::registered())
            window->content()->sheets().setShown(sheet, true);
    } });
}

// The sheets on a pane's server open over the main window. The terminal starts in the folder the
// pane shows, or from a pane's own menu in its first selected folder.
void openTerminal(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane)
        return;
    context.selectTargets();
    SFTPRemoteTerminalSheet::present(window, context.pane ? pane->folderTarget() : pane->currentURL());
}

void openUploadSheet(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane)
        return;
    QPointer<PaneViewModel> target(pane);
    SFTPUploadSheet::present(
        window, pane->currentURL(), [target](const QList<QUrl> &sources, FileConflictPolicy policy, bool extract) {
            if (target)
                target->uploadToSFTP(sources, policy, extract);
        });
}

// The hash sheet on the pane's folder; the selection stays as it is.
void openPHPPasswordHash(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (window && pane)
        PHPPasswordHashView::present(window, pane->currentURL());
}

// The pane reloads after a run, with nothing selected, and so does every pane showing a local
// folder the run changed.
void openFolderSyncSheet(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane || !pane->isRemoteLocation())
        return;
    SFTPFolderSyncSheet::present(window, *pane, context.tabs);
}

void openPermissionsSheet(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane || !pane->isRemoteLocation())
        return;
    context.selectTargets();
    const QList<FileItem> items = pane->selectedItems();
    if (items.isEmpty())
        return;
    QPointer<PaneViewModel> target(pane);
    SFTPPermissionsSheet::present(window, items, [target] {
        if (target)
            target->reload();
    });
}

// The inspection sheets take the local regular files among the targets; with none they open
// nothing and leave the selection alone.
void openChecksums(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    const QList<FileItem> files = CommandRules::localRegularFileTargets(context);
    if (!window || files.isEmpty())
        return;
    context.selectTargets();
    ChecksumToolView::present(window, files);
}

void openHexEditor(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    const std::optional<FileItem> file = CommandRules::singleLocalRegularFileTarget(context);
    if (!window || !file)
        return;
    context.selectTargets();
    HexEditorView::present(window, *file);
}

// File compare of the one target and the other pane's one selected item, the left pane's first.
// Every pane showing the folder an apply wrote in lists it again.
void openFileCompare(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    const std::optional<std::pair<FileItem, FileItem>> pair = CommandRules::comparisonPair(context);
    if (!window || !pair)
        return;
    context.selectTargets();
    QPointer<TabsModel> tabs(&context.tabs);
    FileCompareView::present(window, pair->first, pair->second, [tabs](const QUrl &folder) {
        if (tabs)
            tabs->reloadPanesShowing({ folder });
    });
}

// The storage utilities on the pane's folder target, with the one selected archive when asked to
// inspect it; a server folder has neither.
void openStorageUtilities(const CommandContext &context, bool withArchive)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane || pane->isRemoteLocation())
        return;
    context.selectTargets();
    QUrl archive;
    if (withArchive) {
        const std::optional<QUrl> selected = pane->selectedArchiveURL();
        if (!selected)
            return;
        archive = *selected;
    }
    StorageUtilitiesWindow::present(window, pane->folderTarget(), archive, pane);
}

// The git window on the folder the pane shows; closing it reloads that pane.
void openGitTools(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane || pane->isRemoteLocation() || pane->showingThisPC())
        return;
    QPointer<PaneViewModel> target(pane);
    GitToolsView::present(window, pane->currentURL(), [target] {
        if (target)
            target->reload({});
    });
}

// The productivity tools on the pane's folder and the other pane's, when that is a usable
// destination; else on the pane's folder twice. Every pane showing a folder a copy of missing
// items changed lists it again.
void openProductivityTools(const CommandContext &context)
{
    CorvalentMainWindow *window = CorvalentMainWindow::registered();
    PaneViewModel *pane = context.targetPane();
    if (!window || !pane || pane->isRemoteLocation())
        return;
    const ExplorerTab *tab = context.tabs.tabOf(*pane);
    const QUrl left = pane->currentURL();
    const QUrl right = (tab ? tab->otherPaneDestination(*pane) : std::nullopt).value_or(left);
    QPointer<TabsModel> tabs(&context.tabs);
    FolderCompareServices services;
    services.foldersChanged = [tabs](const QList<QUrl> &folders) {
        if (tabs)
            tabs->reloadPanesShowing(folders);
    };
    ProductivityToolsWindow::present(window, left, right, pane, std::move(services));
}

// Quit's key in any window but a main window: a tool window, a sheet or an alert over the main
// window, Quick Look. The key belongs to the main window's menu, which takes it only while that
// window is active and not blocked by a window-modal one over it.
class QuitKeyInOtherWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (!widget || qobject_cast<const CorvalentMainWindow *>(widget->window()))
            return false;
        if (static_cast<const QKeyEvent *>(event)->keyCombination() != Commands::command(CommandID::quit).menuKey)
            return false;
        // Claiming the override keeps a control's own use of the key, and other shortcuts, from it.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            Commands::run(CommandID::quit, { TabsModel::shared() });
        return true;
    }
};

} // namespace

namespace AppCommands {

void install()
{
    Commands::setHandler(CommandID::about, { [] { CorvalentAboutWindowController::shared().show(); } });
    Commands::setHandler(CommandID::checkForUpdates,
        { [] { AutoUpdateManager::shared().checkForUpdates(); },
            [] { return AutoUpdateManager::shared().canCheckForUpdates(); } });
    Commands::setHandler(CommandID::sendFeedback, { [] { FeedbackWindowController::shared().show(); } });
    // Linux has no privacy setting for full disk access: the command is there and does nothing.
    Commands::setHandler(CommandID::grantFileSystemAccess, { [] {} });
    Commands::setHandler(CommandID::quit, { [] { CorvalentAppDelegate::shared().requestQuit(); } });
    static QuitKeyInOtherWindows *const quitKey = [] {
        auto *filter = new QuitKeyInOtherWindows(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(quitKey);
    Commands::setHandler(CommandID::openSFTPTerminal, { {}, {}, openTerminal });
    Commands::setHandler(CommandID::uploadToSFTP, { {}, {}, openUploadSheet });
    Commands::setHandler(CommandID::generatePHPPasswordHash, { {}, {}, openPHPPasswordHash });
    Commands::setHandler(CommandID::sftpFolderSync, { {}, {}, openFolderSyncSheet });
    Commands::setHandler(CommandID::remotePermissions, { {}, {}, openPermissionsSheet });
    Commands::setHandler(CommandID::calculateChecksums, { {}, {}, openChecksums });
    Commands::setHandler(CommandID::openInHexEditor, { {}, {}, openHexEditor });
    Commands::setHandler(CommandID::compareFiles, { {}, {}, openFileCompare });
    Commands::setHandler(CommandID::analyzeFolderSpace,
        { {}, {}, [](const CommandContext &context) { openStorageUtilities(context, false); } });
    Commands::setHandler(CommandID::inspectArchive,
        { {}, {}, [](const CommandContext &context) { openStorageUtilities(context, true); } });
    Commands::setHandler(CommandID::showGitTools, { {}, {}, openGitTools });
    setSheetHandler(CommandID::showProcessViewer, WindowSheet::processViewer);
    setSheetHandler(CommandID::showNetworkLocations, WindowSheet::networkBrowser);
    Commands::setHandler(CommandID::productivityTools, { {}, {}, openProductivityTools });
    Commands::setHandler(CommandID::openSecureVault, { [] {
        if (CorvalentMainWindow *window = CorvalentMainWindow::registered())
            SecureVaultView::present(window);
    } });
    setWindowHandler(CommandID::openSettings);
    setWindowHandler(CommandID::showOperationCenter);
    setWindowHandler(CommandID::connectToServer);
}

} // namespace AppCommands
