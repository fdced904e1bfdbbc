// The Go menu: history, opening items and showing them elsewhere.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "pane/opening/QuickLookController.h"

using namespace CommandRules;

namespace {

// Back, forward and up each carry two combinations, for instance Ctrl+[ as .menuKey and Alt+Left
// as .desktopKey for back. The rows differ in how they reach their items: some pass the targets'
// URLs on, others select the targets first because the pane's method takes no items.
const Command goCommandsTable[] = {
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
                // Opens the targets by URL, so the pane's selection doesn't have to match them and
                // is not changed here. Without a target pane nothing opens.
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
                // quickLookSelection() takes no items and previews what the pane has selected, so
                // the targets must be selected before it is called.
                context.selectTargets();
                // Looked up after the selection step; with no pane there is nothing to preview and
                // the command ends.
                if (PaneViewModel *pane = context.targetPane())
                    pane->quickLookSelection();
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
                // revealInFinder() is given no items either, so the targets become the selection
                // first.
                context.selectTargets();
                PaneViewModel *pane = context.targetPane();
                // May be null; that is tested below together with dualPane(), and a missing tab
                // doesn't stop the command.
                ExplorerTab *tab = context.targetTab();
                // Only the pane is required, since it is the one that does the revealing.
                if (!pane)
                    return;
                // Stays null for a missing tab or a tab with a single pane; the pane then has no
                // fallback to show the items in.
                PaneViewModel *other = nullptr;
                // Picks the side that isn't the target: for a target on the left this is the right
                // pane, and for one on the right it is the left pane. Passing the target itself
                // would make it its own fallback.
                if (tab && tab->dualPane())
                    other = tab->leftPane() == pane ? tab->rightPane() : tab->leftPane();
                // Called in both cases, with null standing for "no other pane".
                pane->revealInFinder(other);
            } },
};

} // namespace

// A view of the static table above; the caller owns nothing and must not expect to change the
// rows, as they are const.
std::span<const Command> CommandGroups::goCommands()
{
    return goCommandsTable;
}
