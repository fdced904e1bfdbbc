#pragma once

#include "pane/PaneViewModel.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>

// Opening items is PaneViewModel's (open, openSelection and the risk question); this is the part
// that outlives the call.

// Runs `launch` (GIO starting a program for a local file) on the thread pool; a program that
// fails to start is reported in the pane with the system's text.
QCoro::Task<> launchLocalItem(QPointer<PaneViewModel> pane, std::function<void()> launch);
