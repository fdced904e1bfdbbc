// The File Ops menu and the item menus: copy, move, delete, archives, tags and favourites.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "commands/FolderChooser.h"
#include "core/FavoritesStore.h"
#include "core/FileTag.h"
#include "core/FileTagStore.h"
#include "pane/archives/PaneArchives.h"

#include <QPointer>

using namespace CommandRules;

namespace {

// Works in two steps: the targets become the pane's selection, then the move runs from the
// dialog's callback. The callback passes on just the folder, so the items moved are those selected
// when the answer arrives.
void moveChoosingFolder(const CommandContext &context)
{
    // Has to come before the hasSelection() test and the move, as both look at the pane's
    // selection and not at the context's targets.
    context.selectTargets();
    PaneViewModel *pane = context.targetPane();
    // Checked before the dialog opens, so the user isn't asked for a folder when there is nothing
    // to move.
    if (!pane || !pane->hasSelection())
        return;
    // The pane can be destroyed while the dialog is open, for instance with its tab. The QPointer
    // is then null and the choice is dropped; a raw pointer would dangle.
    QPointer<PaneViewModel> target(pane);
    // The dialog starts in the pane's own folder; for a pane on a server, FolderDialog falls back
    // to the home folder.
    FolderDialog::choose(pane->currentURL(), [target](const QUrl &folder) {
        if (target)
            target->moveSelectionTo(folder);
    });
}

// Tags the targets through their URLs and leaves the pane's selection as it is, unlike the
// commands that call selectTargets() first.
void tagTargets(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    if (!pane)
        return;
    // Kept in a local because begin() and end() must come from the same set; calling targetURLs()
    // once for each would pair iterators of two different temporaries. The order of a QSet is
    // unspecified, so the list built from it has no meaningful order.
    const QSet<QUrl> urls = context.targetURLs();
    // The argument arrives as the tag's raw value in text form and is converted here; one tag is
    // set for the whole list in a single call.
    FileTagStore::shared().setTag(
        FileTags::fromRawValue(context.argument.toString()), QList<QUrl>(urls.begin(), urls.end()));
    // Has to follow setTag(), so that the pane filters its items by the tags just stored.
    pane->applyFilters();
}

// The counterpart of moveChoosingFolder for a destination that is already known: the folder comes
// with the command as its argument, so no dialog opens.
void moveTo(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    // A missing argument, or one that can't be converted, gives an empty URL, which isValid()
    // rejects below.
    const QUrl destination = context.argument.toUrl();
    // All three conditions must hold: a pane to act on, a usable destination and something
    // selected. Otherwise the command does nothing.
    if (pane && destination.isValid() && pane->hasSelection())
        pane->moveSelectionTo(destination);
}

// Copy, cut and paste of files take Shift+Ctrl because plain Ctrl+C, Ctrl+X and Ctrl+V belong to
// the text commands of the Edit menu, which run these rows when a pane's items have the focus. The
// id delete_ has an underscore since delete is a C++ keyword; its name string has none. copyAcross
// and moveAcross dereference the target pane, so their .run expects one to exist.
const Command fileOperationCommandsTable[] = {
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
        .isAvailable = targetsAreAllApplications,
        .run = onSelected<[](PaneViewModel &pane) { pane.requestAppUninstall(); }> },
    { .id = CommandID::quarantine,
        .name = "quarantine",
        .title = QT_TRANSLATE_NOOP("Commands", "Move to Corvalent Quarantine…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Isolate the selected risky items in a private folder"),
        .symbol = "lock.shield.fill",
        .isEnabled = hasFlaggedLocalItem,
        .run =
            [](const CommandContext &context) {
                // The targets are passed as URLs, so no selectTargets() is needed. Without a
                // target pane nothing happens.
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
        .isEnabled = [](const CommandContext &context) { return context.targetPane() && context.targetCount() >= 2; },
        .run =
            [](const CommandContext &context) {
                // beginBatchRename() is given no items, so the targets have to be the pane's
                // selection before it is called. The row wants at least two of them: with one
                // target it is disabled, and the rename row, which needs exactly that case,
                // applies instead.
                context.selectTargets();
                // Relies on the row's hasPresenter condition, as the pointer isn't tested here.
                context.presenter->beginBatchRename();
            } },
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
    { .id = CommandID::moveTo,
        .name = "moveTo",
        .title = QT_TRANSLATE_NOOP("Commands", "Move to Folder"),
        .symbol = "folder",
        .isAvailable = hasArgument,
        .isEnabled = hasSelection,
        .run = moveTo },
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
                // The folder is worked out again with the function that decides .isAvailable, so
                // both agree on the target. If there is none by now, the optional is empty and the
                // favourites stay untouched.
                if (const std::optional<QUrl> folder = favoriteFolderTarget(context))
                    FavoritesStore::shared().toggle(*folder);
            } },
};

} // namespace

// Returns a view of the static table, not a copy; the order of the rows is the order a caller sees
// when it walks the span.
std::span<const Command> CommandGroups::fileOperationCommands()
{
    return fileOperationCommandsTable;
}
