/*
 * Hands undo and redo to the text field that has the focus. install() registers
 * forwardToFocusedTextField() with the undo centre, and its result tells the centre whether the
 * command was used up.
 */
#include "views/window/TextEditorUndo.h"

#include "core/UndoCenter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A template because QTextEdit and QPlainTextEdit offer the same calls without sharing a base
// class that declares them.
template<typename Editor> bool runOnDocument(Editor *editor, bool redo)
{
    if (editor->isReadOnly() || !editor->isUndoRedoEnabled())
        return false;
    const QTextDocument *document = editor->document();
    if (!(redo ? document->isRedoAvailable() : document->isUndoAvailable()))
        return false;
    redo ? editor->redo() : editor->undo();
    return true;
}

} // namespace

namespace TextEditorUndo {

bool forwardToFocusedTextField(bool redo)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    // An editable combo box keeps its text history in its inner line edit, so that takes its place
    // for the checks below.
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && combo->isEditable())
        focused = combo->lineEdit();
    if (auto *line = qobject_cast<QLineEdit *>(focused)) {
        if (line->isReadOnly() || !(redo ? line->isRedoAvailable() : line->isUndoAvailable()))
            return false;
        redo ? line->redo() : line->undo();
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(focused))
        return runOnDocument(text, redo);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
        return runOnDocument(plain, redo);
    return false;
}

void install(UndoCenter &center)
{
    center.setTextEditorForwarder(&forwardToFocusedTextField);
}

} // namespace TextEditorUndo
