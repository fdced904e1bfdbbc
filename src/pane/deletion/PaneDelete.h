#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

class PaneViewModel;

// Deleting and uninstalling in a pane: the delete question, then the Trash job where the place has
// a Trash and the permanent delete where it has none; the uninstall question, then the Trash job.

// Runs the Trash job for the confirmed uninstall targets that are still application files, looked
// up again off the GUI thread: the listing the question was built from may be old, and a folder or
// a link that has taken an application's name since is left alone and reported.
QCoro::Task<> uninstallStillApplications(QPointer<PaneViewModel> pane, QList<FileItem> targets);
