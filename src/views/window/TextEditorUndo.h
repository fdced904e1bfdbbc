#pragma once

class UndoCenter;

// Ctrl+Z and Ctrl+Shift+Z go to the focused text field first when it can undo or redo; only when
// it cannot (or nothing editable has the focus) do they undo or redo a file operation.
namespace TextEditorUndo {

// Undoes (or redoes) in the focused editable line edit, editable combo box or text editor;
// returns whether it did.
bool forwardToFocusedTextField(bool redo);

// Makes `center` offer its menu commands to the focused text field first.
void install(UndoCenter &center);

} // namespace TextEditorUndo
