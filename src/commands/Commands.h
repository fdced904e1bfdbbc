#pragma once

#include "core/FileItem.h"

#include <QKeyCombination>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>

class AppearanceSettings;
class ExplorerTab;
class PaneViewModel;
class TabsModel;

// The view of a pane, for the commands that open its prompts or reach the desktop from it.
class PanePresenter {
public:
    virtual ~PanePresenter() = default;
    virtual void beginNewFolder() = 0;
    // `templateIndex` counts the new-file templates in their declared order.
    virtual void beginNewFileFromTemplate(int templateIndex) = 0;
    // Opens the batch rename sheet over the pane's selection.
    virtual void beginBatchRename() = 0;
    virtual void shareItems(const QSet<QUrl> &urls) = 0;
    virtual bool canPrintItems(const QSet<QUrl> &urls) const = 0;
    virtual void printItems(const QSet<QUrl> &urls) = 0;
};

// Every command of the application, once. Menus, keys, the command bar and the tray run commands
// through this table, so what a command is called, which keys it has, when it can run and what it
// does live in one entry. A new command is a case here and its entry in its menu's file
// (CommandGroups.h; every window then has its QAction); a menu or bar lists its id where it
// should appear; a command
// whose work lies above the models registers a handler (app/AppCommands.cpp); one the user may
// give a key is also a ShortcutAction of the same name.
enum class CommandID {
    about,
    checkForUpdates,
    sendFeedback,
    grantFileSystemAccess,
    quit,
    openSettings,
    showOperationCenter,
    showProcessViewer,
    connectToServer,
    showNetworkLocations,
    openSFTPTerminal,
    downloadToFolder,
    downloadAsZip,
    uploadToSFTP,
    sftpFolderSync,
    remotePermissions,
    generatePHPPasswordHash,
    extractOnServer,
    extractOnServerReplacing,
    newTab,
    closeTab,
    dualPane,
    swapPanes,
    toggleSidebar,
    toggleCommandBar,
    toggleHiddenFiles,
    undoFileOperation,
    redoFileOperation,
    cutText,
    copyText,
    pasteText,
    selectAllText,
    copy,
    cut,
    paste,
    delete_,
    uninstallApps,
    quarantine,
    secureDelete,
    copyPath,
    compress,
    extractArchive,
    move,
    rename,
    batchRename,
    newFolder,
    newTextFile,
    copyAcross,
    moveAcross,
    toggleInfoPanel,
    getInfo,
    back,
    forward,
    up,
    openSelection,
    refresh,
    quickLook,
    calculateChecksums,
    openInHexEditor,
    compareFiles,
    moveTo,
    sortBy,
    setViewMode,
    setTheme,
    tag,
    toggleFavorite,
    beginNewFolder,
    beginNewFile,
    share,
    print,
    openInTerminal,
    openWith,
    showInFileManager,
    search,
    analyzeFolderSpace,
    inspectArchive,
    productivityTools,
    openSecureVault,
    showGitTools,
};

// What a command runs on. Commands on a pane act on `pane` when given (a pane's own command bar),
// else on the active pane of the selected tab at the moment they run.
struct CommandContext {
    TabsModel &tabs;
    PaneViewModel *pane = nullptr;
    // The shared appearance settings when not given.
    AppearanceSettings *appearance = nullptr;
    // The items a context menu was opened on. Given, the commands on the selection act on these:
    // most first make them the selection; open, quarantine, tags and favourites take them as
    // they are. Empty is a real choice (the menu of the empty area).
    std::optional<QSet<QUrl>> targets = std::nullopt;
    // The choice of a command that offers several: a folder (moveTo), a SortField (sortBy), a
    // ViewMode (setViewMode), an AppTheme (setTheme), a FileTag's raw value or nothing (tag), a
    // template's index (beginNewFile), an application's desktop-file id (openWith).
    QVariant argument = {};
    // The pane view the command came from; the commands that need one are unavailable without.
    PanePresenter *presenter = nullptr;

    PaneViewModel *targetPane() const;
    ExplorerTab *targetTab() const;
    // `targets` when given, else the selection of the target pane (empty without a pane).
    QSet<QUrl> targetURLs() const;
    // How many targets there are, and the listed ones in listing order, without building a set of
    // the pane's URLs: after select all they are the whole listing, which may hold 100,000 items.
    qsizetype targetCount() const;
    QList<FileItem> targetItems() const;
    // Makes `targets`, when given, the selection of the target pane.
    void selectTargets() const;
};

// A key given as in stored shortcuts: key code, modifier word and label (no code: no key).
struct CommandKey {
    std::optional<quint16> keyCode;
    quint64 modifierFlags = 0;
    const char *label = "None";
};

struct Command {
    CommandID id;
    // The command's identifier; for the commands a user can give a key, also that key's name in
    // the settings.
    const char *name;
    // Translation keys (context "Commands"); the detail may be empty.
    const char *title;
    const char *detail = "";
    // A symbol name of the app's symbol set.
    const char *symbol = "";
    // The fixed key of its menu item; none when empty.
    QKeyCombination menuKey = {};
    // A second fixed key, the Linux desktop's own for the command (Delete for delete); menus show
    // `menuKey`.
    QKeyCombination desktopKey = {};
    // The default of the key a user can reassign.
    CommandKey defaultKey = {};
    // Whether the command can run at all (its view exists, its feature is there); a menu item
    // shows it, a key that cannot run is passed on. Always when null.
    bool (*isAvailable)(const CommandContext &) = nullptr;
    // Whether the pane's state gives the command something to act on (a selection, a usable
    // other pane). Command bars dim by it; menus and keys leave the decision to the command, so
    // they ignore it. Always when null.
    bool (*isEnabled)(const CommandContext &) = nullptr;
    // Runs the command; null for a command whose work lies above this table (the application
    // shell, a window), which registers a handler for it.
    void (*run)(const CommandContext &) = nullptr;
};

namespace Commands {

std::span<const Command> all();
const Command &command(CommandID id);
std::optional<CommandID> fromName(const QString &name);
QString name(CommandID id);
// Translated.
QString title(CommandID id);
QString detail(CommandID id);
QString symbol(CommandID id);

bool isAvailable(CommandID id, const CommandContext &context);
// Available and enabled.
bool isEnabled(CommandID id, const CommandContext &context);
// Runs the command when it is available; returns whether it ran.
bool run(CommandID id, const CommandContext &context);

// The work of a command that lies above the table: the application shell or the main window
// registers it. Until then the command is not available. `isAvailable` may narrow that further.
struct Handler {
    std::function<void()> run;
    std::function<bool()> isAvailable = {};
    // When given, runs instead of `run` with the command's context: for work on its pane.
    std::function<void(const CommandContext &)> runInContext = {};
};
void setHandler(CommandID id, Handler handler);
void clearHandler(CommandID id);

} // namespace Commands
