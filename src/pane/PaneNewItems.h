#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class PaneViewModel;

// New items in the folder a pane shows: a folder, or a file holding `fileBytes`, under the first
// free name for `name` (already checked), one command after another in the pane's sequence. The
// new item is selected, or the failure shown after `failurePrefix`. Where the place keeps undo,
// the creation is registered as the step `stepName`: undo moves the item to the Trash, redo makes
// it again and never replaces what took the name meanwhile. The free name is only looked up: a
// name taken in between fails the creation instead of replacing anything.
void createNewItem(PaneViewModel &pane, const QString &name, const std::optional<QByteArray> &fileBytes,
    const QString &stepName, const QString &failurePrefix);
