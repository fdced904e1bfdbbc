// The application menu: about, updates, feedback, settings, the theme and quit.
#include "commands/CommandGroups.h"

#include "app/AppTheme.h"
#include "app/ThemeManager.h"
#include "commands/CommandRules.h"

using namespace CommandRules;

namespace {

// Only `setTheme` carries its own `run`; the other entries leave it null, so they stay unavailable
// until a handler is registered for their id. The titles are bare translation keys that
// `Commands::title` translates on each call. Entries may stand in any order here, as the joined
// table is sorted by id.
const Command applicationCommandsTable[] = {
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
    { .id = CommandID::setTheme,
        .name = "setTheme",
        .title = QT_TRANSLATE_NOOP("Commands", "Theme"),
        .symbol = "paintpalette",
        .isAvailable = hasArgument,
        .run =
            [](const CommandContext &context) {
                // `hasArgument` only proves that some argument was given. One that has no
                // conversion to int, such as a QUrl, leaves the theme as it is, though
                // `Commands::run` still returns true.
                if (context.argument.canConvert<int>())
                    ThemeManager::shared().setTheme(AppTheme(context.argument.toInt()));
            } },
};

} // namespace

std::span<const Command> CommandGroups::applicationCommands()
{
    // The span views a static array, so it stays valid after the return.
    return applicationCommandsTable;
}
