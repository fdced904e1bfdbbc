#include "settings/ShortcutAction.h"

#include "app/ColorPalette.h"
#include "app/RawValues.h"

#include <QCoreApplication>

namespace {

struct ActionInfo {
    const char *rawValue;
    const char *title;
    const char *detail;
    const char *systemImage;
};

// In the order of ShortcutAction.
constexpr ActionInfo infos[] = {
    { "copy", QT_TRANSLATE_NOOP("ShortcutAction", "Copy"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Copy selected files to the clipboard"), "doc.on.doc" },
    { "paste", QT_TRANSLATE_NOOP("ShortcutAction", "Paste"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Paste files into the active folder"), "doc.on.clipboard" },
    { "move", QT_TRANSLATE_NOOP("ShortcutAction", "Move"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Choose a folder and move the selected items"), "arrow.right.folder" },
    { "delete", QT_TRANSLATE_NOOP("ShortcutAction", "Delete"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Move selected files to Trash"), "trash" },
    { "cut", QT_TRANSLATE_NOOP("ShortcutAction", "Cut"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Cut selected files for moving"), "scissors" },
    { "rename", QT_TRANSLATE_NOOP("ShortcutAction", "Rename"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Rename the selected file or folder"), "pencil" },
    { "refresh", QT_TRANSLATE_NOOP("ShortcutAction", "Refresh"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Reload the active pane"), "arrow.clockwise" },
    { "newFolder", QT_TRANSLATE_NOOP("ShortcutAction", "New Folder"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Create a new folder immediately"), "folder.badge.plus" },
    { "newTextFile", QT_TRANSLATE_NOOP("ShortcutAction", "New Text File"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Create a new UTF-8 text file"), "doc.badge.plus" },
    { "showOperationCenter", QT_TRANSLATE_NOOP("ShortcutAction", "Show Operation Center"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Show the file-operation queue and history"),
        "list.bullet.rectangle.portrait" },
    { "showProcessViewer", QT_TRANSLATE_NOOP("ShortcutAction", "Show Process Viewer"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Show running processes and their resource use"), "waveform.path.ecg" },
    { "connectToServer", QT_TRANSLATE_NOOP("ShortcutAction", "Connect to Server"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Open the server connection sheet"), "network" },
    { "showNetworkLocations", QT_TRANSLATE_NOOP("ShortcutAction", "Show Network Locations"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Browse mounted network drives and shared computers"), "server.rack" },
    { "toggleHiddenFiles", QT_TRANSLATE_NOOP("ShortcutAction", "Toggle Hidden Files"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Show or hide hidden files"), "eye.slash" },
    { "toggleSidebar", QT_TRANSLATE_NOOP("ShortcutAction", "Toggle Sidebar"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Show or hide the navigation sidebar"), "sidebar.left" },
    { "toggleCommandBar", QT_TRANSLATE_NOOP("ShortcutAction", "Toggle Command Bar"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Show or hide the shared command bar"), "rectangle.3.group.fill" },
    { "openSettings", QT_TRANSLATE_NOOP("ShortcutAction", "Open Settings"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Open Corvalent settings"), "gearshape.fill" },
    { "dualPane", QT_TRANSLATE_NOOP("ShortcutAction", "Toggle Dual Pane"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Show or hide the second file pane"), "rectangle.split.2x1" },
    { "swapPanes", QT_TRANSLATE_NOOP("ShortcutAction", "Swap Panes"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Swap the left and right file panes"), "arrow.left.arrow.right" },
    { "quickLook", QT_TRANSLATE_NOOP("ShortcutAction", "Quick Look"),
        QT_TRANSLATE_NOOP("ShortcutAction", "Preview the current selection"), "eye" },
    { "openSFTPTerminal", QT_TRANSLATE_NOOP("ShortcutAction", "Open SFTP Terminal"),
        QT_TRANSLATE_NOOP(
            "ShortcutAction", "Open an SSH terminal for the active SFTP folder (available only while connected)"),
        "terminal.fill" },
};
static_assert(std::size(infos) == ShortcutActions::allCases.size());

const ActionInfo &info(ShortcutAction action)
{
    return infos[static_cast<int>(action)];
}

} // namespace

namespace ShortcutActions {

QString rawValue(ShortcutAction action)
{
    return QString::fromLatin1(info(action).rawValue);
}

std::optional<ShortcutAction> fromRawValue(const QString &text)
{
    return caseForRawValue(allCases, &rawValue, text);
}

QString title(ShortcutAction action)
{
    return QCoreApplication::translate("ShortcutAction", info(action).title);
}

QString detail(ShortcutAction action)
{
    return QCoreApplication::translate("ShortcutAction", info(action).detail);
}

QString systemImage(ShortcutAction action)
{
    return QString::fromLatin1(info(action).systemImage);
}

QColor color(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::copy:
    case ShortcutAction::showOperationCenter:
    case ShortcutAction::showNetworkLocations:
    case ShortcutAction::toggleSidebar:
    case ShortcutAction::toggleCommandBar:
    case ShortcutAction::swapPanes:
        return ColorPalette::blue;
    case ShortcutAction::paste:
        return ColorPalette::green;
    case ShortcutAction::move:
    case ShortcutAction::refresh:
    case ShortcutAction::connectToServer:
    case ShortcutAction::openSFTPTerminal:
        return ColorPalette::teal;
    case ShortcutAction::delete_:
        return ColorPalette::rose;
    case ShortcutAction::cut:
    case ShortcutAction::dualPane:
        return ColorPalette::purple;
    case ShortcutAction::rename:
    case ShortcutAction::openSettings:
    case ShortcutAction::quickLook:
        return ColorPalette::amber;
    case ShortcutAction::newFolder:
        return ColorPalette::gold;
    case ShortcutAction::showProcessViewer:
        return ColorPalette::cyan;
    case ShortcutAction::newTextFile:
        return QColor::fromRgbF(0.33f, 0.58f, 1.0f);
    case ShortcutAction::toggleHiddenFiles:
        return QColor::fromRgbF(0.42f, 0.42f, 0.56f);
    }
    return {};
}

} // namespace ShortcutActions
