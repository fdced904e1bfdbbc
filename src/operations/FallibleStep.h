#pragma once

#include "core/UndoAction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// An undo-centre action over a record's undo or redo, which returns one line per item it could not
// handle: `body` runs on the undo centre's worker; full success is true; otherwise the heading and
// the lines go to `report` back on the GUI thread and the result is false, so the step stays where
// it is and can be repeated.
UndoAction fallibleStep(
    std::function<QStringList()> body, QString heading, std::function<void(const QString &)> report);

// What a step does with its lines: none is full success (true); otherwise the heading and the lines
// go to `report` and the result is false.
bool succeededOrReported(
    const QStringList &lines, const QString &heading, const std::function<void(const QString &)> &report);

// One of a step's lines: the local item's shown name and why it could not be handled.
QString failedItemLine(const QUrl &url, const QString &reason);

// A progress activity's Retry action for a job whose caller retries the items that failed; built
// outside the job's coroutine (see DetachedTask.h on lambda captures).
std::function<void()> retryAction(std::function<void(const QList<QUrl> &)> retry, QList<QUrl> failed);
