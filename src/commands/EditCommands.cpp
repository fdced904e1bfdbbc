// The Edit menu: undo and redo of file operations, text editing and search.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "core/UndoCenter.h"

#include <QApplication>
#include <QWidget>

using namespace CommandRules;

namespace {

// Standard text editing, forwarded to the focused field: QLineEdit, QTextEdit and QPlainTextEdit
// share these slots; other widgets have no text to edit.
template<const char *slot> void onFocusedText(const CommandContext &)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->metaObject()->indexOfSlot(QByteArray(slot).append("()").constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

constexpr char cutSlot[] = "cut";
constexpr char copySlot[] = "copy";
constexpr char pasteSlot[] = "paste";
constexpr char selectAllSlot[] = "selectAll";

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
        .run = onFocusedText<cutSlot> },
    { .id = CommandID::copyText,
        .name = "copyText",
        .title = QT_TRANSLATE_NOOP("Commands", "Copy"),
        .symbol = "doc.on.doc",
        .menuKey = ctrl | Qt::Key_C,
        .run = onFocusedText<copySlot> },
    { .id = CommandID::pasteText,
        .name = "pasteText",
        .title = QT_TRANSLATE_NOOP("Commands", "Paste"),
        .symbol = "doc.on.clipboard",
        .menuKey = ctrl | Qt::Key_V,
        .run = onFocusedText<pasteSlot> },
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
