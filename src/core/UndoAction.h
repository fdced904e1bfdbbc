#pragma once

#include <QCoroTask>

#include <functional>

// One direction of an undo step, started on the GUI thread: it does its file work off the GUI
// thread (`UndoCenter::onWorker`, `fallibleStep`) and answers whether it fully succeeded.
using UndoAction = std::function<QCoro::Task<bool>()>;
