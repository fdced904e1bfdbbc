#include "commands/Commands.h"

#include "app/AppTheme.h"
#include "app/AppearanceSettings.h"
#include "app/ThemeManager.h"
#include "commands/DownloadDialogs.h"
#include "commands/FolderChooser.h"
#include "pane/ExplorerTab.h"
#include "core/FavoritesStore.h"
#include "core/FileTag.h"
#include "core/FileTagStore.h"
#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"
#include "pane/TabsModel.h"
#include "core/UndoCenter.h"
#include "operations/RemoteExtractionJob.h"
#include "pane/archives/PaneArchives.h"
#include "pane/PaneViewModel.h"
#include "pane/opening/QuickLookController.h"
#include "platform/KeyPress.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr CommandKey functionKey(quint16 code, const char *label)
{
    return { code, 0, label };
}

bool hasSelection(const CommandContext &context)
{
    return context.targetPane() && !context.targetURLs().isEmpty();
}

bool canUninstallSelection(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && pane->canUninstallSelection();
}

// The listed items among the targets, in listing order.
QList<FileItem> listedTargets(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    if (!pane)
        return {};
    const QSet<QUrl> urls = context.targetURLs();
    QList<FileItem> listed;
    for (const FileItem &item : pane->items()) {
        if (urls.contains(item.url()))
            listed.append(item);
    }
    return listed;
}

bool hasFlaggedLocalItem(const CommandContext &context)
{
    const QList<FileItem> targets = listedTargets(context);
    return std::any_of(targets.cbegin(), targets.cend(),
        [](const FileItem &item) { return item.isLocal() && suspiciousFileAssessment(item).has_value(); });
}

bool hasOneSelected(const CommandContext &context)
{
    return context.targetPane() && context.targetURLs().size() == 1;
}

// The one target, when it is a listed local folder (or a link to one).
std::optional<QUrl> favoriteFolderTarget(const CommandContext &context)
{
    if (context.targetURLs().size() != 1)
        return std::nullopt;
    const QList<FileItem> targets = listedTargets(context);
    if (targets.isEmpty() || !targets.first().isLocal() || !targets.first().isBrowsableFolder())
        return std::nullopt;
    return targets.first().url();
}

bool hasPresenter(const CommandContext &context)
{
    return context.presenter != nullptr;
}

// The commands that offer several choices run only with one made (never from a bare action).
bool hasArgument(const CommandContext &context)
{
    return context.argument.isValid();
}

bool canShare(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && !pane->isRemoteLocation() && !context.targetURLs().isEmpty();
}

bool canPrint(const CommandContext &context)
{
    return context.presenter && context.presenter->canPrintItems(context.targetURLs());
}

bool showsBothPanes(const CommandContext &context)
{
    const ExplorerTab *tab = context.targetTab();
    return tab && tab->dualPane();
}

bool canCrossPanes(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    const ExplorerTab *tab = context.targetTab();
    return hasSelection(context) && tab && tab->otherPaneDestination(*pane).has_value();
}

bool isOnSFTPFolder(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && SFTPAddress::isSFTPURL(pane->currentURL());
}

bool isOnLocalFolder(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && !SFTPAddress::isSFTPURL(pane->currentURL());
}

bool hasSelectedArchive(const CommandContext &context)
{
    const QList<FileItem> targets = listedTargets(context);
    return std::any_of(
        targets.cbegin(), targets.cend(), [](const FileItem &item) { return !item.isDirectory && item.isArchive(); });
}

// Runs `action` on the pane the command acts on, when there is one.
template<auto action> void onPane(const CommandContext &context)
{
    if (PaneViewModel *pane = context.targetPane())
        action(*pane);
}

// As onPane, after making the targets the selection.
template<auto action> void onSelected(const CommandContext &context)
{
    context.selectTargets();
    onPane<action>(context);
}

template<auto action> void onTab(const CommandContext &context)
{
    if (ExplorerTab *tab = context.targetTab())
        action(*tab, context);
}

AppearanceSettings &appearance(const CommandContext &context)
{
    return context.appearance ? *context.appearance : AppearanceSettings::shared();
}

// Closes the selected tab when there are several (the last remaining one is then selected);
// otherwise closes the active window unless it is a sheet (a window-modal dialog).
void closeTab(const CommandContext &context)
{
    if (context.tabs.tabs().size() >= 2) {
        context.tabs.closeTab(context.tabs.selectedTab());
        return;
    }
    QWidget *key = QApplication::activeWindow();
    if (!key)
        return;
    const bool isSheet = key->parentWidget() && key->windowModality() == Qt::WindowModal;
    if (!isSheet)
        key->close();
}

// Standard text editing, forwarded to the focused field: QLineEdit, QTextEdit and QPlainTextEdit
// share these slots; other widgets have no text to edit.
template<const char *slot> void onFocusedText(const CommandContext &)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->metaObject()->indexOfSlot(QByteArray(slot).append("()").constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}
constexpr char cutSlot[] = "cut";
constexpr char copySlot[] = "copy";
constexpr char pasteSlot[] = "paste";
constexpr char selectAllSlot[] = "selectAll";

void moveChoosingFolder(const CommandContext &context)
{
    context.selectTargets();
    PaneViewModel *pane = context.targetPane();
    if (!pane || !pane->hasSelection())
        return;
    QPointer<PaneViewModel> target(pane);
    const FolderChooser &choose = context.chooseFolder ? context.chooseFolder : FolderDialog::choose;
    choose(pane->currentURL(), [target](const QUrl &folder) {
        if (target)
            target->moveSelectionTo(folder);
    });
}

// The targets are all on a server.
bool canDownload(const CommandContext &context)
{
    const QSet<QUrl> urls = context.targetURLs();
    return context.targetPane() && !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(), SFTPAddress::isSFTPURL);
}

bool hasRemoteArchive(const CommandContext &context)
{
    return !remoteArchivesAmong(listedTargets(context)).isEmpty();
}

// The download commands ask for the local place first; a selection with a local item asks nothing.
void downloadChoosingFolder(const CommandContext &context)
{
    context.selectTargets();
    PaneViewModel *pane = context.targetPane();
    if (!pane || !pane->canDownloadSelection())
        return;
    QPointer<PaneViewModel> target(pane);
    DownloadDialogs::chooseFolder([target](const QUrl &folder) {
        if (target)
            target->downloadSelection(false, folder);
    });
}

void downloadChoosingZip(const CommandContext &context)
{
    context.selectTargets();
    PaneViewModel *pane = context.targetPane();
    if (!pane || !pane->canDownloadSelection())
        return;
    QPointer<PaneViewModel> target(pane);
    DownloadDialogs::chooseZipFile([target](const QUrl &file) {
        if (target)
            target->downloadSelection(true, file);
    });
}

// With the first listed target, leaving the selection alone.
void openWith(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    const QList<FileItem> targets = listedTargets(context);
    if (pane && !targets.isEmpty() && context.argument.canConvert<QString>())
        pane->openWithApplication(targets.first(), context.argument.toString());
}

void toggleSidebar(const CommandContext &context)
{
    AppearanceSettings &settings = appearance(context);
    const bool hidden
        = settings.sidebarVisibilityModeRawValue() == SidebarVisibilityModes::rawValue(SidebarVisibilityMode::Hidden);
    settings.setValue(AppearanceSettings::Key::SidebarVisibilityMode,
        SidebarVisibilityModes::rawValue(hidden ? SidebarVisibilityMode::Shown : SidebarVisibilityMode::Hidden));
}

void toggleCommandBar(const CommandContext &context)
{
    AppearanceSettings &settings = appearance(context);
    // Only a stored false shows the bar; true, nothing or anything else hides it.
    settings.setCommandBarVisible(
        settings.value(AppearanceSettings::Key::CommandBarVisible).toString() == QLatin1String("false"));
}

// Names and kinds read best A to Z, dates and sizes newest and largest first.
void sortBy(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    if (!pane || !context.argument.canConvert<int>())
        return;
    const auto field = SortField(context.argument.toInt());
    const bool ascending = field == SortField::name || field == SortField::kindDescription;
    pane->setSortOrder({ SortKey { field, ascending } });
}

void setViewMode(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    if (pane && context.argument.canConvert<int>())
        pane->setViewMode(ViewMode(context.argument.toInt()));
}

void tagTargets(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    if (!pane)
        return;
    const QSet<QUrl> urls = context.targetURLs();
    FileTagStore::shared().setTag(
        FileTags::fromRawValue(context.argument.toString()), QList<QUrl>(urls.begin(), urls.end()));
    pane->applyFilters();
}

void moveTo(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    const QUrl destination = context.argument.toUrl();
    if (pane && destination.isValid() && !pane->selection().isEmpty())
        pane->moveSelectionTo(destination);
}

void toggleDualPane(ExplorerTab &tab, const CommandContext &)
{
    tab.setDualPane(!tab.dualPane());
    if (!tab.dualPane())
        tab.setActivePane(0);
}

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers altCtrl = Qt::AltModifier | Qt::ControlModifier;

// One entry per command, in the order of CommandID. Menu keys use Ctrl where the design says
// Command, Alt for Option; the file commands take Shift+Ctrl+C/X/V so that Ctrl+C/X/V stay with
// text editing.
const Command table[] = {
    { .id = CommandID::about,
        .name = "about",
        .title = QT_TRANSLATE_NOOP("Commands", "About Corvalent"),
        .symbol = "info.circle" },
    { .id = CommandID::checkForUpdates,
        .name = "checkForUpdates",
        .title = QT_TRANSLATE_NOOP("Commands", "Check for Updates…"),
        .symbol = "arrow.triangle.2.circlepath" },
    { .id = CommandID::sendFeedback,
        .name = "sendFeedback",
        .title = QT_TRANSLATE_NOOP("Commands", "Send Feedback…"),
        .symbol = "bubble.left" },
    { .id = CommandID::grantFileSystemAccess,
        .name = "grantFileSystemAccess",
        .title = QT_TRANSLATE_NOOP("Commands", "Grant File System Access…"),
        .symbol = "lock.shield" },
    { .id = CommandID::quit,
        .name = "quit",
        .title = QT_TRANSLATE_NOOP("Commands", "Quit Corvalent"),
        .symbol = "power",
        .menuKey = ctrl | Qt::Key_Q },
    { .id = CommandID::openSettings,
        .name = "openSettings",
        .title = QT_TRANSLATE_NOOP("Commands", "Open Settings"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Open Corvalent settings"),
        .symbol = "gearshape.fill" },
    { .id = CommandID::showOperationCenter,
        .name = "showOperationCenter",
        .title = QT_TRANSLATE_NOOP("Commands", "Show Operation Center"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show the file-operation queue and history"),
        .symbol = "list.bullet.rectangle.portrait" },
    { .id = CommandID::showProcessViewer,
        .name = "showProcessViewer",
        .title = QT_TRANSLATE_NOOP("Commands", "Show Process Viewer"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show running processes and their resource use"),
        .symbol = "waveform.path.ecg" },
    { .id = CommandID::connectToServer,
        .name = "connectToServer",
        .title = QT_TRANSLATE_NOOP("Commands", "Connect to Server"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Open the server connection sheet"),
        .symbol = "network" },
    { .id = CommandID::showNetworkLocations,
        .name = "showNetworkLocations",
        .title = QT_TRANSLATE_NOOP("Commands", "Show Network Locations"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Browse mounted network drives and shared computers"),
        .symbol = "server.rack" },
    { .id = CommandID::openSFTPTerminal,
        .name = "openSFTPTerminal",
        .title = QT_TRANSLATE_NOOP("Commands", "Open SFTP Terminal"),
        .detail = QT_TRANSLATE_NOOP(
            "Commands", "Open an SSH terminal for the active SFTP folder (available only while connected)"),
        .symbol = "terminal.fill",
        .isAvailable = isOnSFTPFolder },
    { .id = CommandID::downloadToFolder,
        .name = "downloadToFolder",
        .title = QT_TRANSLATE_NOOP("Commands", "Download to Folder…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Download the selected SFTP items into a local folder"),
        .symbol = "arrow.down.circle",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = canDownload,
        .run = downloadChoosingFolder },
    { .id = CommandID::downloadAsZip,
        .name = "downloadAsZip",
        .title = QT_TRANSLATE_NOOP("Commands", "Download as ZIP…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Pack the selected SFTP items on the server and download one ZIP"),
        .symbol = "doc.zipper",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = canDownload,
        .run = downloadChoosingZip },
    // The upload sheet is the shell's to show (app/AppCommands.cpp).
    { .id = CommandID::uploadToSFTP,
        .name = "uploadToSFTP",
        .title = QT_TRANSLATE_NOOP("Commands", "Upload to SFTP…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Upload local files and folders into this SFTP folder"),
        .symbol = "arrow.up.doc.fill",
        .isAvailable = isOnSFTPFolder },
    { .id = CommandID::extractOnServer,
        .name = "extractOnServer",
        .title = QT_TRANSLATE_NOOP("Commands", "Extract to New Folder"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Extract the selected archives on the SFTP server"),
        .symbol = "doc.zipper",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = hasRemoteArchive,
        .run = onSelected<[](PaneViewModel &pane) { pane.extractRemoteArchives(false); }> },
    { .id = CommandID::extractOnServerReplacing,
        .name = "extractOnServerReplacing",
        .title = QT_TRANSLATE_NOOP("Commands", "Extract and Replace Existing Folder"),
        .detail = QT_TRANSLATE_NOOP(
            "Commands", "Extract the selected archives on the SFTP server, replacing folders of the same name"),
        .symbol = "doc.zipper",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = hasRemoteArchive,
        .run = onSelected<[](PaneViewModel &pane) { pane.extractRemoteArchives(true); }> },
    { .id = CommandID::newTab,
        .name = "newTab",
        .title = QT_TRANSLATE_NOOP("Commands", "New Tab"),
        .symbol = "plus",
        .menuKey = ctrl | Qt::Key_T,
        .run = [](const CommandContext &context) { context.tabs.newTab(); } },
    { .id = CommandID::closeTab,
        .name = "closeTab",
        .title = QT_TRANSLATE_NOOP("Commands", "Close Tab"),
        .symbol = "xmark",
        .menuKey = ctrl | Qt::Key_W,
        .run = closeTab },
    { .id = CommandID::dualPane,
        .name = "dualPane",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Dual Pane"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide the second file pane"),
        .symbol = "rectangle.split.2x1",
        .defaultKey = functionKey(109, "F10"),
        .run = onTab<toggleDualPane> },
    { .id = CommandID::swapPanes,
        .name = "swapPanes",
        .title = QT_TRANSLATE_NOOP("Commands", "Swap Panes"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Swap the left and right file panes"),
        .symbol = "arrow.left.arrow.right",
        .run = onTab<[](ExplorerTab &tab, const CommandContext &) { tab.swapPanes(); }> },
    { .id = CommandID::toggleSidebar,
        .name = "toggleSidebar",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Sidebar"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide the navigation sidebar"),
        .symbol = "sidebar.left",
        .defaultKey = { KeyCodes::s, ModifierFlags::option | ModifierFlags::command, "S" },
        .run = toggleSidebar },
    { .id = CommandID::toggleCommandBar,
        .name = "toggleCommandBar",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Command Bar"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide the shared command bar"),
        .symbol = "rectangle.3.group.fill",
        .run = toggleCommandBar },
    { .id = CommandID::toggleHiddenFiles,
        .name = "toggleHiddenFiles",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Hidden Files"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide hidden files"),
        .symbol = "eye.slash",
        .menuKey = shiftCtrl | Qt::Key_Period,
        .defaultKey = functionKey(118, "F4"),
        .run
        = [](const CommandContext &context) { context.tabs.setShowHidden(!context.tabs.selectedTabShowsHidden()); } },
    { .id = CommandID::undoFileOperation,
        .name = "undoFileOperation",
        .title = QT_TRANSLATE_NOOP("Commands", "Undo File Operation"),
        .symbol = "arrow.uturn.backward",
        .menuKey = ctrl | Qt::Key_Z,
        .run = [](const CommandContext &) { UndoCenter::shared().performMenuUndo(); } },
    { .id = CommandID::redoFileOperation,
        .name = "redoFileOperation",
        .title = QT_TRANSLATE_NOOP("Commands", "Redo File Operation"),
        .symbol = "arrow.uturn.forward",
        .menuKey = shiftCtrl | Qt::Key_Z,
        .run = [](const CommandContext &) { UndoCenter::shared().performMenuRedo(); } },
    { .id = CommandID::cutText,
        .name = "cutText",
        .title = QT_TRANSLATE_NOOP("Commands", "Cut"),
        .symbol = "scissors",
        .menuKey = ctrl | Qt::Key_X,
        .run = onFocusedText<cutSlot> },
    { .id = CommandID::copyText,
        .name = "copyText",
        .title = QT_TRANSLATE_NOOP("Commands", "Copy"),
        .symbol = "doc.on.doc",
        .menuKey = ctrl | Qt::Key_C,
        .run = onFocusedText<copySlot> },
    { .id = CommandID::pasteText,
        .name = "pasteText",
        .title = QT_TRANSLATE_NOOP("Commands", "Paste"),
        .symbol = "doc.on.clipboard",
        .menuKey = ctrl | Qt::Key_V,
        .run = onFocusedText<pasteSlot> },
    { .id = CommandID::selectAllText,
        .name = "selectAllText",
        .title = QT_TRANSLATE_NOOP("Commands", "Select All"),
        .symbol = "checkmark.circle",
        .menuKey = ctrl | Qt::Key_A,
        .run = onFocusedText<selectAllSlot> },
    { .id = CommandID::copy,
        .name = "copy",
        .title = QT_TRANSLATE_NOOP("Commands", "Copy"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Copy selected files to the clipboard"),
        .symbol = "doc.on.doc",
        .menuKey = shiftCtrl | Qt::Key_C,
        .defaultKey = functionKey(96, "F5"),
        .isEnabled = hasSelection,
        .run = onSelected<[](PaneViewModel &pane) { pane.copySelection(); }> },
    { .id = CommandID::cut,
        .name = "cut",
        .title = QT_TRANSLATE_NOOP("Commands", "Cut"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Cut selected files for moving"),
        .symbol = "scissors",
        .menuKey = shiftCtrl | Qt::Key_X,
        .isEnabled = hasSelection,
        .run = onSelected<[](PaneViewModel &pane) { pane.cutSelection(); }> },
    { .id = CommandID::paste,
        .name = "paste",
        .title = QT_TRANSLATE_NOOP("Commands", "Paste"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Paste files into the active folder"),
        .symbol = "doc.on.clipboard",
        .menuKey = shiftCtrl | Qt::Key_V,
        .defaultKey = functionKey(97, "F6"),
        .run = onPane<[](PaneViewModel &pane) { pane.paste(); }> },
    { .id = CommandID::delete_,
        .name = "delete",
        .title = QT_TRANSLATE_NOOP("Commands", "Delete"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Move selected files to Trash"),
        .symbol = "trash",
        .menuKey = ctrl | Qt::Key_Backspace,
        .desktopKey = QKeyCombination(Qt::Key_Delete),
        .defaultKey = functionKey(100, "F8"),
        .isEnabled = hasSelection,
        .run = onSelected<[](PaneViewModel &pane) { pane.deleteSelection(); }> },
    { .id = CommandID::uninstallApps,
        .name = "uninstallApps",
        .title = QT_TRANSLATE_NOOP("Commands", "Uninstall"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Move the selected apps to Trash"),
        .symbol = "app.badge.minus",
        .isAvailable = canUninstallSelection,
        .run = onPane<[](PaneViewModel &pane) { pane.requestAppUninstall(); }> },
    { .id = CommandID::quarantine,
        .name = "quarantine",
        .title = QT_TRANSLATE_NOOP("Commands", "Move to Corvalent Quarantine…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Isolate the selected risky items in a private folder"),
        .symbol = "lock.shield.fill",
        .isEnabled = hasFlaggedLocalItem,
        .run =
            [](const CommandContext &context) {
                if (PaneViewModel *pane = context.targetPane())
                    pane->quarantineItems(context.targetURLs());
            } },
    { .id = CommandID::secureDelete,
        .name = "secureDelete",
        .title = QT_TRANSLATE_NOOP("Commands", "Secure Delete…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Overwrite the selected files, then remove them permanently"),
        .symbol = "trash",
        .isEnabled = hasSelection,
        .run = onSelected<[](PaneViewModel &pane) { pane.beginSecureDeleteSelection(); }> },
    { .id = CommandID::copyPath,
        .name = "copyPath",
        .title = QT_TRANSLATE_NOOP("Commands", "Copy Path"),
        .symbol = "link",
        .menuKey = altCtrl | Qt::Key_C,
        .run = onSelected<[](PaneViewModel &pane) { pane.copySelectedPaths(); }> },
    { .id = CommandID::compress,
        .name = "compress",
        .title = QT_TRANSLATE_NOOP("Commands", "Compress to ZIP"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Zip the selected items into one archive beside them"),
        .symbol = "doc.zipper",
        .isEnabled = hasSelection,
        .run = onSelected<compressSelection> },
    { .id = CommandID::extractArchive,
        .name = "extractArchive",
        .title = QT_TRANSLATE_NOOP("Commands", "Extract Archive"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Extract each selected archive into a folder of its own"),
        .symbol = "doc.zipper",
        .isAvailable = isOnLocalFolder,
        .isEnabled = hasSelectedArchive,
        .run = onSelected<extractSelectedArchives> },
    { .id = CommandID::move,
        .name = "move",
        .title = QT_TRANSLATE_NOOP("Commands", "Move"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Choose a folder and move the selected items"),
        .symbol = "arrow.right.folder",
        .defaultKey = functionKey(98, "F7"),
        .isEnabled = hasSelection,
        .run = moveChoosingFolder },
    { .id = CommandID::rename,
        .name = "rename",
        .title = QT_TRANSLATE_NOOP("Commands", "Rename"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Rename the selected file or folder"),
        .symbol = "pencil",
        .defaultKey = functionKey(120, "F2"),
        .isEnabled = hasOneSelected,
        .run = onSelected<[](PaneViewModel &pane) { pane.beginRenameSelection(); }> },
    { .id = CommandID::batchRename,
        .name = "batchRename",
        .title = QT_TRANSLATE_NOOP("Commands", "Batch Rename…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Rename the selected items by one rule"),
        .symbol = "pencil",
        .isAvailable = hasPresenter,
        .isEnabled
        = [](const CommandContext &context) { return context.targetPane() && context.targetURLs().size() >= 2; },
        .run =
            [](const CommandContext &context) {
                context.selectTargets();
                context.presenter->beginBatchRename();
            } },
    { .id = CommandID::newFolder,
        .name = "newFolder",
        .title = QT_TRANSLATE_NOOP("Commands", "New Folder"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Create a new folder immediately"),
        .symbol = "folder.badge.plus",
        .menuKey = shiftCtrl | Qt::Key_N,
        .run = onPane<[](PaneViewModel &pane) { pane.createNewFolder(QStringLiteral("New folder")); }> },
    { .id = CommandID::newTextFile,
        .name = "newTextFile",
        .title = QT_TRANSLATE_NOOP("Commands", "New Text File"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Create a new UTF-8 text file"),
        .symbol = "doc.badge.plus",
        .defaultKey = functionKey(99, "F3"),
        .run = onPane<[](PaneViewModel &pane) { pane.createNewFile(QStringLiteral("New File.txt"), QString()); }> },
    { .id = CommandID::copyAcross,
        .name = "copyAcross",
        .title = QT_TRANSLATE_NOOP("Commands", "Copy Across"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Copy the selection to the other pane"),
        .symbol = "doc.on.doc.fill",
        .isAvailable = showsBothPanes,
        .isEnabled = canCrossPanes,
        .run = onTab<[](ExplorerTab &tab, const CommandContext &context) { tab.copyAcross(*context.targetPane()); }> },
    { .id = CommandID::moveAcross,
        .name = "moveAcross",
        .title = QT_TRANSLATE_NOOP("Commands", "Move Across"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Move the selection to the other pane"),
        .symbol = "arrow.right.square",
        .isAvailable = showsBothPanes,
        .isEnabled = canCrossPanes,
        .run = onTab<[](ExplorerTab &tab, const CommandContext &context) { tab.moveAcross(*context.targetPane()); }> },
    { .id = CommandID::toggleInfoPanel,
        .name = "toggleInfoPanel",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Info Panel"),
        .symbol = "info.circle",
        .menuKey = ctrl | Qt::Key_I,
        .run = onPane<[](PaneViewModel &pane) { pane.setShowInfoPanel(!pane.showInfoPanel()); }> },
    { .id = CommandID::getInfo,
        .name = "getInfo",
        .title = QT_TRANSLATE_NOOP("Commands", "Get Info"),
        .symbol = "info.circle",
        .isEnabled = hasSelection,
        .run = onSelected<[](PaneViewModel &pane) { pane.setShowInfoPanel(true); }> },
    { .id = CommandID::back,
        .name = "back",
        .title = QT_TRANSLATE_NOOP("Commands", "Back"),
        .symbol = "chevron.left",
        .menuKey = ctrl | Qt::Key_BracketLeft,
        .desktopKey = alt | Qt::Key_Left,
        .run = onPane<[](PaneViewModel &pane) { pane.goBack(); }> },
    { .id = CommandID::forward,
        .name = "forward",
        .title = QT_TRANSLATE_NOOP("Commands", "Forward"),
        .symbol = "chevron.right",
        .menuKey = ctrl | Qt::Key_BracketRight,
        .desktopKey = alt | Qt::Key_Right,
        .run = onPane<[](PaneViewModel &pane) { pane.goForward(); }> },
    { .id = CommandID::up,
        .name = "up",
        .title = QT_TRANSLATE_NOOP("Commands", "Up"),
        .symbol = "arrow.up",
        .menuKey = ctrl | Qt::Key_Up,
        .desktopKey = alt | Qt::Key_Up,
        .run = onPane<[](PaneViewModel &pane) { pane.goUp(); }> },
    { .id = CommandID::openSelection,
        .name = "openSelection",
        .title = QT_TRANSLATE_NOOP("Commands", "Open Selection"),
        .symbol = "arrow.up.forward.app",
        .menuKey = ctrl | Qt::Key_Down,
        .isEnabled = hasSelection,
        .run =
            [](const CommandContext &context) {
                if (PaneViewModel *pane = context.targetPane())
                    pane->openSelection(context.targetURLs());
            } },
    { .id = CommandID::refresh,
        .name = "refresh",
        .title = QT_TRANSLATE_NOOP("Commands", "Refresh"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Reload the active pane"),
        .symbol = "arrow.clockwise",
        .menuKey = ctrl | Qt::Key_R,
        .run = onPane<[](PaneViewModel &pane) { pane.reload({}); }> },
    // Available once the window layer has registered the preview window.
    { .id = CommandID::quickLook,
        .name = "quickLook",
        .title = QT_TRANSLATE_NOOP("Commands", "Quick Look"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Preview the current selection"),
        .symbol = "eye",
        .menuKey = ctrl | Qt::Key_Y,
        .defaultKey = functionKey(101, "F9"),
        .isAvailable = [](const CommandContext &) { return QuickLookController::shared().hasPanel(); },
        .isEnabled = hasSelection,
        .run =
            [](const CommandContext &context) {
                context.selectTargets();
                if (PaneViewModel *pane = context.targetPane())
                    pane->quickLookSelection();
            } },
    { .id = CommandID::moveTo,
        .name = "moveTo",
        .title = QT_TRANSLATE_NOOP("Commands", "Move to Folder"),
        .symbol = "folder",
        .isAvailable = hasArgument,
        .isEnabled = hasSelection,
        .run = moveTo },
    { .id = CommandID::sortBy,
        .name = "sortBy",
        .title = QT_TRANSLATE_NOOP("Commands", "Sort"),
        .symbol = "arrow.up.arrow.down",
        .isAvailable = hasArgument,
        .run = sortBy },
    { .id = CommandID::setViewMode,
        .name = "setViewMode",
        .title = QT_TRANSLATE_NOOP("Commands", "View"),
        .symbol = "list.bullet",
        .isAvailable = hasArgument,
        .run = setViewMode },
    { .id = CommandID::setTheme,
        .name = "setTheme",
        .title = QT_TRANSLATE_NOOP("Commands", "Theme"),
        .symbol = "paintpalette",
        .isAvailable = hasArgument,
        .run =
            [](const CommandContext &context) {
                if (context.argument.canConvert<int>())
                    ThemeManager::shared().setTheme(AppTheme(context.argument.toInt()));
            } },
    { .id = CommandID::tag,
        .name = "tag",
        .title = QT_TRANSLATE_NOOP("Commands", "Tag"),
        .symbol = "circle.fill",
        .isAvailable = hasArgument,
        .run = tagTargets },
    { .id = CommandID::toggleFavorite,
        .name = "toggleFavorite",
        .title = QT_TRANSLATE_NOOP("Commands", "Add to Favorites"),
        .symbol = "star",
        .isAvailable = [](const CommandContext &context) { return favoriteFolderTarget(context).has_value(); },
        .run =
            [](const CommandContext &context) {
                if (const std::optional<QUrl> folder = favoriteFolderTarget(context))
                    FavoritesStore::shared().toggle(*folder);
            } },
    { .id = CommandID::beginNewFolder,
        .name = "beginNewFolder",
        .title = QT_TRANSLATE_NOOP("Commands", "New folder"),
        .symbol = "folder.badge.plus",
        .isAvailable = hasPresenter,
        .run = [](const CommandContext &context) { context.presenter->beginNewFolder(); } },
    { .id = CommandID::beginNewFile,
        .name = "beginNewFile",
        .title = QT_TRANSLATE_NOOP("Commands", "New file"),
        .symbol = "doc.badge.plus",
        .isAvailable = [](const CommandContext &context) { return hasPresenter(context) && hasArgument(context); },
        .run =
            [](const CommandContext &context) {
                context.presenter->beginNewFileFromTemplate(context.argument.toInt());
            } },
    { .id = CommandID::share,
        .name = "share",
        .title = QT_TRANSLATE_NOOP("Commands", "Share To…"),
        .symbol = "square.and.arrow.up",
        .isAvailable = hasPresenter,
        .isEnabled = canShare,
        .run =
            [](const CommandContext &context) {
                context.selectTargets();
                context.presenter->shareItems(context.targetURLs());
            } },
    { .id = CommandID::print,
        .name = "print",
        .title = QT_TRANSLATE_NOOP("Commands", "Print…"),
        .symbol = "printer",
        .isAvailable = hasPresenter,
        .isEnabled = canPrint,
        .run =
            [](const CommandContext &context) {
                context.selectTargets();
                context.presenter->printItems(context.targetURLs());
            } },
    { .id = CommandID::openInTerminal,
        .name = "openInTerminal",
        .title = QT_TRANSLATE_NOOP("Commands", "Open in Terminal"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Open a terminal in the selected folder or the pane's folder"),
        .symbol = "terminal.fill",
        .run = onSelected<[](PaneViewModel &pane) { pane.openInTerminal(); }> },
    { .id = CommandID::openWith,
        .name = "openWith",
        .title = QT_TRANSLATE_NOOP("Commands", "Open With"),
        .symbol = "arrow.up.forward.app",
        .isAvailable = hasArgument,
        .isEnabled = hasSelection,
        .run = openWith },
    // In the other pane of a dual-pane tab when no file manager can show the items.
    { .id = CommandID::showInFileManager,
        .name = "showInFileManager",
        .title = QT_TRANSLATE_NOOP("Commands", "Show in File Manager"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show the selected items in the desktop's file manager"),
        .symbol = "folder.fill",
        .run =
            [](const CommandContext &context) {
                context.selectTargets();
                PaneViewModel *pane = context.targetPane();
                ExplorerTab *tab = context.targetTab();
                if (!pane)
                    return;
                PaneViewModel *other = nullptr;
                if (tab && tab->dualPane())
                    other = tab->leftPane() == pane ? tab->rightPane() : tab->leftPane();
                pane->revealInFinder(other);
            } },
    { .id = CommandID::search,
        .name = "search",
        .title = QT_TRANSLATE_NOOP("Commands", "Search"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Search the active pane"),
        .symbol = "magnifyingglass",
        .menuKey = ctrl | Qt::Key_F,
        .run = onPane<[](PaneViewModel &pane) { pane.requestSearchFocus(); }> },
};
static_assert(std::size(table) == std::size_t(CommandID::search) + 1);

QHash<CommandID, Commands::Handler> &handlers()
{
    static QHash<CommandID, Commands::Handler> registered;
    return registered;
}

} // namespace

PaneViewModel *CommandContext::targetPane() const
{
    return pane ? pane : tabs.activePane();
}

ExplorerTab *CommandContext::targetTab() const
{
    return pane ? tabs.tabOf(*pane) : tabs.selectedTab();
}

QSet<QUrl> CommandContext::targetURLs() const
{
    if (targets)
        return *targets;
    const PaneViewModel *target = targetPane();
    return target ? target->selection() : QSet<QUrl>();
}

void CommandContext::selectTargets() const
{
    if (PaneViewModel *target = targetPane(); target && targets)
        target->setSelection(*targets);
}

namespace Commands {

std::span<const Command> all()
{
    return table;
}

const Command &command(CommandID id)
{
    return table[std::size_t(id)];
}

std::optional<CommandID> fromName(const QString &name)
{
    for (const Command &entry : table) {
        if (name == QLatin1String(entry.name))
            return entry.id;
    }
    return std::nullopt;
}

QString name(CommandID id)
{
    return QString::fromLatin1(command(id).name);
}

QString title(CommandID id)
{
    return QCoreApplication::translate("Commands", command(id).title);
}

QString detail(CommandID id)
{
    const char *text = command(id).detail;
    return *text ? QCoreApplication::translate("Commands", text) : QString();
}

QString symbol(CommandID id)
{
    return QString::fromLatin1(command(id).symbol);
}

bool isAvailable(CommandID id, const CommandContext &context)
{
    const Command &entry = command(id);
    if (entry.isAvailable && !entry.isAvailable(context))
        return false;
    if (entry.run)
        return true;
    const auto handler = handlers().constFind(id);
    return handler != handlers().cend() && (!handler->isAvailable || handler->isAvailable());
}

bool isEnabled(CommandID id, const CommandContext &context)
{
    const Command &entry = command(id);
    return isAvailable(id, context) && (!entry.isEnabled || entry.isEnabled(context));
}

bool run(CommandID id, const CommandContext &context)
{
    if (!isAvailable(id, context))
        return false;
    const Command &entry = command(id);
    if (entry.run) {
        entry.run(context);
        return true;
    }
    const Handler handler = handlers().value(id);
    if (handler.runInContext)
        handler.runInContext(context);
    else
        handler.run();
    return true;
}

void setHandler(CommandID id, Handler handler)
{
    handlers().insert(id, std::move(handler));
}

void clearHandler(CommandID id)
{
    handlers().remove(id);
}

} // namespace Commands
