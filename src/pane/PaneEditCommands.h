#pragma once

#include <QPointer>
#include <QUrl>

#include <QCoroTask>

class PaneViewModel;

// The edit commands of a pane (copy, cut, paste, copy of paths) are PaneViewModel's members; this
// is the part of a paste that outlives the call.

// Downloads an http(s) address into a temporary folder with its own progress activity, then
// moves the file into `destination` through the pane's dispatcher.
QCoro::Task<> downloadWebURL(QPointer<PaneViewModel> pane, QUrl address, QUrl destination);
