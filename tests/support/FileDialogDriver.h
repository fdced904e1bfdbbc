#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QPushButton;
class QWidget;

// Drives Qt's own file dialog as a user does, so that every chooser of the app is tested through
// the real dialog and its real answer.
namespace FileDialogDriver {

// The visible file dialog over `window` (its child), else the active modal one; null when none
// shows within the limit.
QFileDialog *waitForDialog(QWidget *window = nullptr);
// Goes to the parent of the folder shown, as its "Parent Directory" button does.
void goUp(QFileDialog &dialog);
// Types `text` into the name field and presses Return.
void typeAndReturn(QFileDialog &dialog, const QString &text);
// Clicks the entry `name` in the folder the dialog shows, once it is listed; false when it is not
// listed within the limit.
bool clickEntry(QFileDialog &dialog, const QString &name);
// The names the dialog lists in the folder it shows, as it lists them now.
QStringList listedNames(QFileDialog &dialog);
// The button that confirms ("Open", "Save" or the label the app gave it) and "Cancel".
QPushButton *acceptButton(QFileDialog &dialog);
QPushButton *cancelButton(QFileDialog &dialog);
// Types `text` and presses Return as typeAndReturn does, then answers the message the dialog
// shows over itself (a question, a refusal) with its button `button`, or closes it unanswered when
// it has none. Gives the message's text, "no button <button>: <text>", or "no message" when none
// shows within the limit. The answer comes from a timer, so that a message running an event loop
// of its own (Qt's own question does) is answered too instead of holding the caller inside it.
QString typeAndAnswer(QFileDialog &dialog, const QString &text, const QString &button);

} // namespace FileDialogDriver
