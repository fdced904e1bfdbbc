// The File menu and the pane's new-item, share and print commands.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "pane/TabsModel.h"

#include <QApplication>
#include <QWidget>

using namespace CommandRules;

namespace {

// Closes the selected tab when there are several (the last remaining one is then selected);
// otherwise closes the active window unless it is a sheet (a window-modal dialog).
void closeTab(const CommandContext &context)
{
    // With two tabs this closes one and leaves the window open; the next call finds a single tab
    // and goes on to the window.
    if (context.tabs.tabs().size() >= 2) {
        context.tabs.closeTab(context.tabs.selectedTab());
        return;
    }
    // This is whichever window of the application is active, not necessarily the one that shows
    // the tabs. It is null when none is active, and then nothing closes.
    QWidget *key = QApplication::activeWindow();
    if (!key)
        return;
    // Both conditions are needed to count as a sheet: a window without a parent is closed whatever
    // its modality, and so is a child window that isn't window-modal, such as a modeless one.
    const bool isSheet = key->parentWidget() && key->windowModality() == Qt::WindowModal;
    if (!isSheet)
        key->close();
}

// New items come in two forms. newFolder and newTextFile create the item on the pane at once under
// a fixed name, while beginNewFolder and beginNewFile hand over to the presenter, and so are
// available only under the hasPresenter condition.
const Command fileCommandsTable[] = {
    { .id = CommandID::newTab,
        .name = "newTab",
        .title = QT_TRANSLATE_NOOP("Commands", "New Tab"),
        .symbol = "plus",
        .menuKey = ctrl | Qt::Key_T,
        .run = [](const CommandContext &context) { context.tabs.newTab(); } },
    { .id = CommandID::closeTab,
        .name = "closeTab",
        .title = QT_TRANSLATE_NOOP("Commands", "Close Tab"),
        .symbol = "xmark",
        .menuKey = ctrl | Qt::Key_W,
        .run = closeTab },
    { .id = CommandID::newFolder,
        .name = "newFolder",
        .title = QT_TRANSLATE_NOOP("Commands", "New Folder"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Create a new folder immediately"),
        .symbol = "folder.badge.plus",
        .menuKey = shiftCtrl | Qt::Key_N,
        .run = onPane<[](PaneViewModel &pane) { pane.createNewFolder(QStringLiteral("New folder")); }> },
    { .id = CommandID::newTextFile,
        .name = "newTextFile",
        .title = QT_TRANSLATE_NOOP("Commands", "New Text File"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Create a new UTF-8 text file"),
        .symbol = "doc.badge.plus",
        .defaultKey = functionKey(99, "F3"),
        .run = onPane<[](PaneViewModel &pane) { pane.createNewFile(QStringLiteral("New File.txt"), QString()); }> },
    { .id = CommandID::beginNewFolder,
        .name = "beginNewFolder",
        .title = QT_TRANSLATE_NOOP("Commands", "New folder"),
        .symbol = "folder.badge.plus",
        .isAvailable = hasPresenter,
        .run = [](const CommandContext &context) { context.presenter->beginNewFolder(); } },
    { .id = CommandID::beginNewFile,
        .name = "beginNewFile",
        .title = QT_TRANSLATE_NOOP("Commands", "New file"),
        .symbol = "doc.badge.plus",
        .isAvailable = [](const CommandContext &context) { return hasPresenter(context) && hasArgument(context); },
        .run =
            [](const CommandContext &context) {
                // The argument picks the template by number. toInt() gives 0 for a value that
                // can't be converted, so the hasArgument condition above is what keeps a missing
                // argument from being passed on as template 0.
                context.presenter->beginNewFileFromTemplate(context.argument.toInt());
            } },
    { .id = CommandID::share,
        .name = "share",
        .title = QT_TRANSLATE_NOOP("Commands", "Share To…"),
        .symbol = "square.and.arrow.up",
        .isAvailable = hasPresenter,
        .isEnabled = canShare,
        .run =
            [](const CommandContext &context) {
                // The targets are made the pane's selection before their URLs are read, so what is
                // shared matches what the pane shows as selected. The presenter is used without a
                // test here; the row leans on its hasPresenter condition.
                context.selectTargets();
                context.presenter->shareItems(context.targetURLs());
            } },
    { .id = CommandID::print,
        .name = "print",
        .title = QT_TRANSLATE_NOOP("Commands", "Print…"),
        .symbol = "printer",
        .isAvailable = hasPresenter,
        .isEnabled = canPrint,
        .run =
            [](const CommandContext &context) {
                // Same order as for sharing: select first, then collect the URLs.
                context.selectTargets();
                // Gets the URLs directly, so the presenter need not read them back from the pane.
                context.presenter->printItems(context.targetURLs());
            } },
};

} // namespace

// The span points into a static table and takes its length from it, so a new row needs no change
// here and the view stays valid while the program runs.
std::span<const Command> CommandGroups::fileCommands()
{
    return fileCommandsTable;
}
