#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Moving risky items into the application's private "Quarantine" folder (mode 0700, set again
// before every run). Items keep their names, numbered like new copies when the name is taken
// (anything at the path, a dangling link included, takes it); a move never replaces.

struct QuarantineResult {
    int movedCount = 0;
    QStringList errorLines; // "<name>: <reason>" per item that stayed
};

// The free path for `source` inside `folder`: its own name, else "<base> 2<.ext>", ...
QUrl uniqueQuarantineURL(const QUrl &source, const QString &folder);

// Moves each local item into `folder` (created when missing), in order; a failed item adds one line
// and the others still go. Across file systems the item is copied, synced and then removed.
// Blocking: run it off the GUI thread.
QuarantineResult moveItemsToQuarantine(const QList<QUrl> &sources, const QString &folder);
