// The process the crash test kills: it runs the real local copy, move or Trash job over the
// top-level items of a source folder (a copy or move replaces what has the same name in the
// destination) and sends itself SIGKILL after the CORVALENT_KILL_POINT-th file-system call of the
// job (see KillPoints.h). A run that ends prints "finished <number of kill points>".
// CORVALENT_TRASH_BATCH sets the Trash job's batch size. "recover" rolls back the interrupted
// operation the journal holds, as "Restore Previous State" does at the next start, and is killed so
// too; it ends with 3 when there is none.
//
// "case-rename" renames one item as the pane does (ItemRename), through a hidden name where the
// disk needs one.
//
//   journal_crash_helper copy|move|trash <source folder> [<destination folder>]
//   journal_crash_helper case-rename <item> <new path>
//   journal_crash_helper recover
#include "KillPoints.h"

#include "core/CoreTimeLimits.h"
#include "core/FileItem.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/ItemRename.h"
#include "operations/LocalTransferJob.h"
#include "operations/TrashJob.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

#include <QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("recover")) {
        UndoCenter undo;
        ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
        OperationRecovery recovery(AppPaths::applicationFolder(), progress);
        recovery.loadInterruptedOperation();
        if (!recovery.hasPendingOperation())
            return 3;
        KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
        const std::optional<RecoveryResult> result = QCoro::waitFor(recovery.recoverInterruptedOperation());
        const int points = KillPoints::disarm();
        if (!result || !result->errors.isEmpty())
            return 4;
        std::printf("finished %d\n", points);
        return 0;
    }
    if (arguments.size() < 3)
        return 2;
    if (arguments[1] == QLatin1String("case-rename")) {
        UndoCenter undo;
        ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
        OperationRecovery journal(AppPaths::applicationFolder(), progress);
        KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
        const ItemRenameOutcome outcome = QCoro::waitFor(renameItem(journal, arguments[2], arguments.value(3)));
        const int points = KillPoints::disarm();
        if (outcome.result != ItemRenameOutcome::Result::renamed) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.failure));
            return 4;
        }
        std::printf("finished %d\n", points);
        return 0;
    }
    const QString kind = arguments[1];
    const QDir sourceFolder(arguments[2]);
    const QString destination = arguments.value(3);

    QList<QUrl> sources;
    QList<FileItem> items;
    for (const QString &name :
        sourceFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        sources << QUrl::fromLocalFile(sourceFolder.filePath(name));
        items << FileItem::local(sourceFolder.filePath(name));
    }

    UndoCenter undo;
    ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
    OperationRecovery journal(AppPaths::applicationFolder(), progress);
    bool began = false;
    QStringList errors;
    KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
    if (kind == QLatin1String("trash")) {
        const int batch = qEnvironmentVariableIsSet("CORVALENT_TRASH_BATCH")
            ? qEnvironmentVariableIntValue("CORVALENT_TRASH_BATCH")
            : trashBatchSize;
        const TrashOutcome outcome = QCoro::waitFor(
            runTrashJob(items, false, TrashServices { journal, progress, undo }, TrashHooks {}, batch));
        began = outcome.began;
        errors = outcome.errorLines;
    } else {
        const LocalTransferRequest request { sources, QUrl::fromLocalFile(destination), kind == QLatin1String("move"),
            FileConflictPolicy::replace };
        const LocalTransferOutcome outcome = QCoro::waitFor(
            runLocalTransfer(request, LocalTransferServices { journal, progress, undo }, LocalTransferHooks {}));
        began = outcome.began;
        errors = outcome.errorLines;
    }
    const int points = KillPoints::disarm();
    if (!began)
        return 3;
    if (!errors.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
        return 4;
    }
    std::printf("finished %d\n", points);
    return 0;
}
