// The Edit menu: undo and redo of file operations, text editing and search.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "commands/ItemViewKeys.h"
#include "core/UndoCenter.h"

#include <QApplication>
#include <QWidget>

using namespace CommandRules;

namespace {

// Standard text editing, forwarded to the focused field: QLineEdit, QTextEdit and QPlainTextEdit
// share these slots; other widgets have no text to edit.
bool editsFocusedText(const char *slot)
{
    // Null when no widget of this application has the keyboard focus; the call then reports false
    // like a widget without the slot.
    QWidget *focus = QApplication::focusWidget();
    // indexOfSlot() wants a full signature, so "cut" is looked up as "cut()". It returns -1 when
    // there is none, while 0 is a valid index, hence the test for below zero.
    if (!focus || focus->metaObject()->indexOfSlot(QByteArray(slot).append("()").constData()) < 0)
        return false;
    // invokeMethod() takes the bare name, without the parentheses added for the lookup.
    QMetaObject::invokeMethod(focus, slot);
    // True means that the widget has the slot, not that any text changed: a cut in a field with
    // nothing selected still counts as handled, so no file command follows it.
    return true;
}

// With the slot name as a template argument, each instantiation is a plain function that a table
// row can store in .run without a capture.
template<const char *slot> void onFocusedText(const CommandContext &)
{
    editsFocusedText(slot);
}

// As onFocusedText; where a pane's items have the focus (a field inside them, such as the rename
// field, keeps the key), the file command on that pane.
template<const char *slot, CommandID fileCommand> void onFocusedTextOrItems(const CommandContext &context)
{
    // Text comes first: a rename field inside an item view is also within a marked view, and
    // testing the pane first would copy the file instead of the text.
    if (editsFocusedText(slot))
        return;
    // The pane is found by climbing from the focused widget, and none means that nothing runs. The
    // new context names just the tabs and this pane, so targets or an argument of the incoming
    // context are not passed on.
    if (PaneViewModel *pane = ItemViewKeys::paneOfItemView(QApplication::focusWidget()))
        Commands::run(fileCommand, { .tabs = context.tabs, .pane = pane });
}

// Named arrays, because a string literal can't be a template argument; the text must match the
// slot name exactly, without parentheses.
constexpr char cutSlot[] = "cut";
constexpr char copySlot[] = "copy";
constexpr char pasteSlot[] = "paste";
constexpr char selectAllSlot[] = "selectAll";

// Designated initializers must keep the order in which Command declares its members, and a field
// left out takes its default.
const Command editCommandsTable[] = {
    { .id = CommandID::undoFileOperation,
        .name = "undoFileOperation",
        .title = QT_TRANSLATE_NOOP("Commands", "Undo File Operation"),
        .symbol = "arrow.uturn.backward",
        .menuKey = ctrl | Qt::Key_Z,
        .run = [](const CommandContext &) { UndoCenter::shared().performMenuUndo(); } },
    { .id = CommandID::redoFileOperation,
        .name = "redoFileOperation",
        .title = QT_TRANSLATE_NOOP("Commands", "Redo File Operation"),
        .symbol = "arrow.uturn.forward",
        .menuKey = shiftCtrl | Qt::Key_Z,
        .run = [](const CommandContext &) { UndoCenter::shared().performMenuRedo(); } },
    { .id = CommandID::cutText,
        .name = "cutText",
        .title = QT_TRANSLATE_NOOP("Commands", "Cut"),
        .symbol = "scissors",
        .menuKey = ctrl | Qt::Key_X,
        .run = onFocusedTextOrItems<cutSlot, CommandID::cut> },
    { .id = CommandID::copyText,
        .name = "copyText",
        .title = QT_TRANSLATE_NOOP("Commands", "Copy"),
        .symbol = "doc.on.doc",
        .menuKey = ctrl | Qt::Key_C,
        .run = onFocusedTextOrItems<copySlot, CommandID::copy> },
    { .id = CommandID::pasteText,
        .name = "pasteText",
        .title = QT_TRANSLATE_NOOP("Commands", "Paste"),
        .symbol = "doc.on.clipboard",
        .menuKey = ctrl | Qt::Key_V,
        .run = onFocusedTextOrItems<pasteSlot, CommandID::paste> },
    { .id = CommandID::selectAllText,
        .name = "selectAllText",
        .title = QT_TRANSLATE_NOOP("Commands", "Select All"),
        .symbol = "checkmark.circle",
        .menuKey = ctrl | Qt::Key_A,
        .run = onFocusedText<selectAllSlot> },
    { .id = CommandID::search,
        .name = "search",
        .title = QT_TRANSLATE_NOOP("Commands", "Search"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Search the active pane"),
        .symbol = "magnifyingglass",
        .menuKey = ctrl | Qt::Key_F,
        .run = onPane<[](PaneViewModel &pane) { pane.requestSearchFocus(); }> },
};

} // namespace

std::span<const Command> CommandGroups::editCommands()
{
    return editCommandsTable;
}
