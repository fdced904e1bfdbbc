#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// An undo-centre action over a record's undo or redo, which returns one line per item it could not
// handle: full success is true; otherwise the heading and the lines go to `report` and the result
// is false, so the step stays where it is and can be repeated.
std::function<bool()> fallibleStep(
    std::function<QStringList()> body, QString heading, std::function<void(const QString &)> report);

// A progress activity's Retry action for a job whose caller retries the items that failed; built
// outside the job's coroutine (see DetachedTask.h on lambda captures).
std::function<void()> retryAction(std::function<void(const QList<QUrl> &)> retry, QList<QUrl> failed);
