#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

enum class CommandID;

// The commands the user can give a key of their own; each is a command of the command table of
// the same name, which gives its title, detail, symbol and default key. The order of `allCases` is binding: keys are
// matched in it, the earlier action keeps a key two actions share, and lists show it.
enum class ShortcutAction {
    copy,
    paste,
    move,
    delete_, // "delete"
    cut,
    rename,
    refresh,
    newFolder,
    newTextFile,
    showOperationCenter,
    showProcessViewer,
    connectToServer,
    showNetworkLocations,
    toggleHiddenFiles,
    toggleSidebar,
    toggleCommandBar,
    openSettings,
    dualPane,
    swapPanes,
    quickLook,
    openSFTPTerminal,
};

namespace ShortcutActions {

inline constexpr std::array<ShortcutAction, 21> allCases {
    ShortcutAction::copy,
    ShortcutAction::paste,
    ShortcutAction::move,
    ShortcutAction::delete_,
    ShortcutAction::cut,
    ShortcutAction::rename,
    ShortcutAction::refresh,
    ShortcutAction::newFolder,
    ShortcutAction::newTextFile,
    ShortcutAction::showOperationCenter,
    ShortcutAction::showProcessViewer,
    ShortcutAction::connectToServer,
    ShortcutAction::showNetworkLocations,
    ShortcutAction::toggleHiddenFiles,
    ShortcutAction::toggleSidebar,
    ShortcutAction::toggleCommandBar,
    ShortcutAction::openSettings,
    ShortcutAction::dualPane,
    ShortcutAction::swapPanes,
    ShortcutAction::quickLook,
    ShortcutAction::openSFTPTerminal,
};

// The case name ("copy", "newTextFile", ...): the action's identifier and the suffix of its
// settings key.
QString rawValue(ShortcutAction action);
// Exactly one of the 21 case names (case-sensitive); anything else names no action.
std::optional<ShortcutAction> fromRawValue(const QString &text);
CommandID command(ShortcutAction action);
// Translated.
QString title(ShortcutAction action);
QString detail(ShortcutAction action);
QString systemImage(ShortcutAction action);
QColor color(ShortcutAction action);

} // namespace ShortcutActions
