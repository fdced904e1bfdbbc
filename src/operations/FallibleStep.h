#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// An undo-centre action over a record's undo or redo, which returns one line per item it could not
// handle: full success is true; otherwise the heading and the lines go to `report` and the result
// is false, so the step stays where it is and can be repeated.
std::function<bool()> fallibleStep(
    std::function<QStringList()> body, QString heading, std::function<void(const QString &)> report);
