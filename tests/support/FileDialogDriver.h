#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QMessageBox;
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
// The message the dialog shows over itself (a question, a refusal) once it shows; null when none
// shows within the limit.
QMessageBox *waitForMessage(QFileDialog &dialog);
// Clicks the button of `box` whose text is `title`; false when it has none.
bool press(QMessageBox &box, const QString &title);

} // namespace FileDialogDriver
