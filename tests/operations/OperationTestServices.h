#pragma once

#include "core/CoreTimeLimits.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"

#include "support/TestSupport.h"

#include <QStringList>

// The journal, progress and undo a job reports to, private to one test, and what its undo reports.
struct OperationTestServices {
    TempTree appFolder;
    UndoCenter undo;
    ProgressCenter progress { undo, CoreTimeLimits::completionDismissDelay };
    OperationRecovery journal { appFolder.path(), progress };
    QStringList undoProblems;

    std::function<void(const QString &)> problemReporter()
    {
        return [this](const QString &message) { undoProblems << message; };
    }
    const FileOperationActivity &lastActivity() const { return progress.activities().first(); }
};
