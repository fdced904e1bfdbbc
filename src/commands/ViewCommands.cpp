// How the window and its panes show things: panes, bars, hidden files, the info panel, order and view mode.
#include "commands/CommandGroups.h"

#include "app/AppearanceSettings.h"
#include "commands/CommandRules.h"
#include "pane/TabsModel.h"
#include "platform/KeyPress.h"

using namespace CommandRules;

namespace {

// Works on two states: Hidden becomes Shown, and a stored mode other than Hidden counts as showing
// and becomes Hidden.
void toggleSidebar(const CommandContext &context)
{
    AppearanceSettings &settings = appearance(context);
    const bool hidden
        = settings.sidebarVisibilityModeRawValue() == SidebarVisibilityModes::rawValue(SidebarVisibilityMode::Hidden);
    settings.setValue(AppearanceSettings::Key::SidebarVisibilityMode,
        SidebarVisibilityModes::rawValue(hidden ? SidebarVisibilityMode::Shown : SidebarVisibilityMode::Hidden));
}

// Compares text, so a stored boolean false and a stored string "false" count the same. With true
// stored, "true" == "false" gives false and the bar is hidden; the next run finds false and shows
// it again.
void toggleCommandBar(const CommandContext &context)
{
    AppearanceSettings &settings = appearance(context);
    // Only a stored false shows the bar; true, nothing or anything else hides it.
    settings.setCommandBarVisible(
        settings.value(AppearanceSettings::Key::CommandBarVisible).toString() == QLatin1String("false"));
}

// Names and kinds read best A to Z, dates and sizes newest and largest first.
void sortBy(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    // An absent argument is an invalid QVariant, which cannot convert to int, so the sort order
    // stays as it was. The number is cast as it comes and must be the value of a `SortField`.
    if (!pane || !context.argument.canConvert<int>())
        return;
    const auto field = SortField(context.argument.toInt());
    const bool ascending = field == SortField::name || field == SortField::kindDescription;
    // Replaces the whole sort order with a single key: `name` gives { name, ascending }, while a
    // field other than the two named above gives { field, descending }.
    pane->setSortOrder({ SortKey { field, ascending } });
}

// The argument carries the number of a `ViewMode`. Without a target pane or a convertible argument
// nothing changes.
void setViewMode(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    if (pane && context.argument.canConvert<int>())
        pane->setViewMode(ViewMode(context.argument.toInt()));
}

void toggleDualPane(ExplorerTab &tab, const CommandContext &)
{
    // The test below reads the state after the flip. Closing the second pane while it is active
    // would leave the focus on a pane that is no longer shown, so pane 0 becomes the active one;
    // opening it leaves the active pane alone.
    tab.setDualPane(!tab.dualPane());
    if (!tab.dualPane())
        tab.setActivePane(0);
}

// `.run` takes a function of the context. `onTab`, `onPane` and `onSelected` adapt functions that
// want a tab or a pane instead, so those need no lookup of their own. `sortBy` and `setViewMode`
// are gated by `hasArgument` because they do nothing without one. `getInfo` sets the info panel to
// shown, so running it twice leaves the panel open, whereas `toggleInfoPanel` flips it.
const Command viewCommandsTable[] = {
    { .id = CommandID::dualPane,
        .name = "dualPane",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Dual Pane"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide the second file pane"),
        .symbol = "rectangle.split.2x1",
        .defaultKey = functionKey(109, "F10"),
        .run = onTab<toggleDualPane> },
    { .id = CommandID::swapPanes,
        .name = "swapPanes",
        .title = QT_TRANSLATE_NOOP("Commands", "Swap Panes"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Swap the left and right file panes"),
        .symbol = "arrow.left.arrow.right",
        .run = onTab<[](ExplorerTab &tab, const CommandContext &) { tab.swapPanes(); }> },
    { .id = CommandID::toggleSidebar,
        .name = "toggleSidebar",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Sidebar"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide the navigation sidebar"),
        .symbol = "sidebar.left",
        .defaultKey = { KeyCodes::s, ModifierFlags::option | ModifierFlags::command, "S" },
        .run = toggleSidebar },
    { .id = CommandID::toggleCommandBar,
        .name = "toggleCommandBar",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Command Bar"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide the shared command bar"),
        .symbol = "rectangle.3.group.fill",
        .run = toggleCommandBar },
    { .id = CommandID::toggleHiddenFiles,
        .name = "toggleHiddenFiles",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Hidden Files"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show or hide hidden files"),
        .symbol = "eye.slash",
        .menuKey = shiftCtrl | Qt::Key_Period,
        .defaultKey = functionKey(118, "F4"),
        .run
        = [](const CommandContext &context) { context.tabs.setShowHidden(!context.tabs.selectedTabShowsHidden()); } },
    { .id = CommandID::toggleInfoPanel,
        .name = "toggleInfoPanel",
        .title = QT_TRANSLATE_NOOP("Commands", "Toggle Info Panel"),
        .symbol = "info.circle",
        .menuKey = ctrl | Qt::Key_I,
        .run = onPane<[](PaneViewModel &pane) { pane.setShowInfoPanel(!pane.showInfoPanel()); }> },
    { .id = CommandID::getInfo,
        .name = "getInfo",
        .title = QT_TRANSLATE_NOOP("Commands", "Get Info"),
        .symbol = "info.circle",
        .isEnabled = hasSelection,
        .run = onSelected<[](PaneViewModel &pane) { pane.setShowInfoPanel(true); }> },
    { .id = CommandID::sortBy,
        .name = "sortBy",
        .title = QT_TRANSLATE_NOOP("Commands", "Sort"),
        .symbol = "arrow.up.arrow.down",
        .isAvailable = hasArgument,
        .run = sortBy },
    { .id = CommandID::setViewMode,
        .name = "setViewMode",
        .title = QT_TRANSLATE_NOOP("Commands", "View"),
        .symbol = "list.bullet",
        .isAvailable = hasArgument,
        .run = setViewMode },
};

} // namespace

// The table is private to this file and leaves it through this read-only view, which stays valid
// because the array is static.
std::span<const Command> CommandGroups::viewCommands()
{
    return viewCommandsTable;
}
