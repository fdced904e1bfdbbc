/*
 * Links each shortcut action to its stored name, its command and what is displayed for it. The
 * enum value indexes a table of names, command turns the name into a CommandID, and title, detail
 * and symbol are then asked of the command table. Only the colors are chosen here, action by
 * action.
 */
#include "settings/ShortcutAction.h"

#include "app/ColorPalette.h"
#include "app/RawValues.h"
#include "commands/Commands.h"

#include <QHash>

namespace {

// In the order of ShortcutAction: the names of the commands, which are also the stored names.
constexpr const char *rawValues[] = {
    "copy",
    "paste",
    "move",
    "delete",
    "cut",
    "rename",
    "refresh",
    "newFolder",
    "newTextFile",
    "showOperationCenter",
    "showProcessViewer",
    "connectToServer",
    "showNetworkLocations",
    "toggleHiddenFiles",
    "toggleSidebar",
    "toggleCommandBar",
    "openSettings",
    "dualPane",
    "swapPanes",
    "quickLook",
    "openSFTPTerminal",
};
// This checks the count, not the order. Two swapped names would still compile, and each action
// would then use the other's command and stored key.
static_assert(std::size(rawValues) == ShortcutActions::allCases.size());

} // namespace

namespace ShortcutActions {

QString rawValue(ShortcutAction action)
{
    // The cast relies on enumerators that run from 0 without gaps, in the order of the table.
    return QString::fromLatin1(rawValues[static_cast<int>(action)]);
}

std::optional<ShortcutAction> fromRawValue(const QString &text)
{
    return caseForRawValue(allCases, &rawValue, text);
}

CommandID command(ShortcutAction action)
{
    static const QHash<ShortcutAction, CommandID> commands = [] {
        QHash<ShortcutAction, CommandID> table;
        // The result is dereferenced without a test, so each entry of rawValues must also be a
        // command name. The first call looks up all of them.
        for (ShortcutAction each : allCases)
            table.insert(each, *Commands::fromName(rawValue(each)));
        return table;
    }();
    return commands.value(action);
}

QString title(ShortcutAction action)
{
    return Commands::title(command(action));
}

QString detail(ShortcutAction action)
{
    return Commands::detail(command(action));
}

QString systemImage(ShortcutAction action)
{
    return Commands::symbol(command(action));
}

QColor color(ShortcutAction action)
{
    // With no default label, compilers that check enum switches can warn when a new action has no
    // color.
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
    // Reached only by a value outside the enumerators; the result is an invalid QColor.
    return {};
}

} // namespace ShortcutActions
