// The storage utilities (the disk-space analyzer and the archive inspector) and the productivity
// tools (folder compare, duplicates, workspaces), opened from local folders.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"

using namespace CommandRules;

namespace {

// The one target is an archive file: not two, not a folder named like one.
bool hasOneTargetArchive(const CommandContext &context)
{
    if (context.targetCount() != 1)
        return false;
    const QList<FileItem> targets = context.targetItems();
    return targets.size() == 1 && targets.first().isArchiveFile();
}

const Command storageCommandsTable[] = {
    { .id = CommandID::analyzeFolderSpace,
        .name = "analyzeFolderSpace",
        .title = QT_TRANSLATE_NOOP("Commands", "Analyze Folder Space…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "See what takes the space of the selected folder or this one"),
        .symbol = "internaldrive",
        .isAvailable = isOnLocalFolder },
    { .id = CommandID::inspectArchive,
        .name = "inspectArchive",
        .title = QT_TRANSLATE_NOOP("Commands", "Inspect Selected Archive…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "List and test the selected archive without extracting it"),
        .symbol = "doc.zipper",
        .isAvailable = isOnLocalFolder,
        .isEnabled = hasOneTargetArchive },
    { .id = CommandID::productivityTools,
        .name = "productivityTools",
        .title = QT_TRANSLATE_NOOP("Commands", "Compare, Sync & More…"),
        .detail
        = QT_TRANSLATE_NOOP("Commands", "Compare two folders, find duplicate files or reopen a saved workspace"),
        .symbol = "wand.and.stars",
        .isAvailable = isOnLocalFolder },
};

} // namespace

std::span<const Command> CommandGroups::storageCommands()
{
    return storageCommandsTable;
}
