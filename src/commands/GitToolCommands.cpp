// The git tools of a pane's folder.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "pane/PaneViewModel.h"

using namespace CommandRules;

namespace {

// A local folder; This PC lists drives, not a folder a repository could hold.
bool isOnLocalFolderNotThisPC(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return isOnLocalFolder(context) && pane && !pane->showingThisPC();
}

const Command gitToolCommandsTable[] = {
    // The shell opens the window over the main window.
    { .id = CommandID::showGitTools,
        .name = "showGitTools",
        .title = QT_TRANSLATE_NOOP("Commands", "Git"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Stage, commit, branch and sync the repository of this folder"),
        .symbol = "arrow.triangle.branch",
        .isAvailable = isOnLocalFolderNotThisPC },
};

} // namespace

std::span<const Command> CommandGroups::gitToolCommands()
{
    return gitToolCommandsTable;
}
