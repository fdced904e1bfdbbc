#pragma once

#include "core/UndoCenter.h"

#include <functional>

// An undo-centre action whose `answer` runs on the centre's worker, as a step's file work does;
// what it answers is whether the step fully succeeded.
inline UndoAction workerAction(std::function<bool()> answer)
{
    return [answer = std::move(answer)] { return UndoCenter::onWorker(answer); };
}
