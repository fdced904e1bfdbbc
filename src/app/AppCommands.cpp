#include "app/AppCommands.h"

#include "app/CorvalentAboutWindowController.h"
#include "app/CorvalentAppDelegate.h"
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "settings/AutoUpdateManager.h"
#include "utilities/FeedbackWindowController.h"

namespace {

void setWindowHandler(CommandID id)
{
    Commands::setHandler(id, { [id] {
        if (CorvalentMainWindow *window = CorvalentMainWindow::registered())
            window->runWindowCommand(id);
    } });
}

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
    // The process viewer, network browser and SSH terminal have no view yet: their commands stay
    // unavailable, so their keys pass on.
    setWindowHandler(CommandID::openSettings);
    setWindowHandler(CommandID::showOperationCenter);
    setWindowHandler(CommandID::connectToServer);
}

} // namespace AppCommands
