// The process the call-order test traces: it runs one real job with every file-changing and
// syncing call recorded (see CallTrace.h), then prints "finished".
//
//   call_order_helper copy|move|trash <trace file> <source folder> [<destination folder>]
//   call_order_helper zip <trace file> <archive> <folder>
#include "CallTrace.h"

#include "core/CoreTimeLimits.h"
#include "core/FileItem.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/LocalTransferJob.h"
#include "operations/TrashJob.h"
#include "operations/ZipArchive.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

#include <QCoroTask>

#include <cstdio>

// Runs one job in the mode named by the first argument, with recording switched on just before the
// job and off right after it, so that setup stays out of the trace. The zip mode works on the two
// paths it is given and returns early; the other modes list the source folder and share the undo,
// progress and journal objects. A job's failure goes to stderr with exit code 4 and a bad argument
// count gives 2, so "finished" on stdout goes only with code 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The count includes the program's own name: trash with a trace file and a source makes 4,
    // while the other kinds need 5. Trash also accepts a fifth argument, which it never reads.
    if (arguments.size() < 5 && !(arguments.size() == 4 && arguments[1] == QLatin1String("trash")))
        return 2;
    const QString kind = arguments[1];
    const QByteArray trace = QFile::encodeName(arguments[2]);

    if (kind == QLatin1String("zip")) {
        CallTrace::start(trace.constData());
        try {
            rebuildZipArchive(QUrl::fromLocalFile(arguments[3]), QUrl::fromLocalFile(arguments[4]));
        } catch (const AppError &error) {
            CallTrace::stop();
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 4;
        }
        CallTrace::stop();
        std::printf("finished\n");
        return 0;
    }

    const QDir sourceFolder(arguments[3]);
    QList<QUrl> sources;
    QList<FileItem> items;
    for (const QString &name :
        sourceFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        sources << QUrl::fromLocalFile(sourceFolder.filePath(name));
        items << FileItem::local(sourceFolder.filePath(name));
    }
    UndoCenter undo;
    ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
    OperationRecovery journal(AppPaths::applicationFolder(), progress);
    QStringList errors;
    // The folder is listed and the services are built before this, so calls they make are not
    // mistaken for the job's.
    CallTrace::start(trace.constData());
    if (kind == QLatin1String("trash")) {
        errors = QCoro::waitFor(runTrashJob(items, false, TrashServices { journal, progress, undo }, TrashHooks {}))
                     .errorLines;
    } else {
        // A kind other than zip, trash or move lands here as a copy, since only "move" sets the
        // flag.
        const LocalTransferRequest request { sources, QUrl::fromLocalFile(arguments[4]), kind == QLatin1String("move"),
            FileConflictPolicy::replace };
        errors = QCoro::waitFor(
            runLocalTransfer(request, LocalTransferServices { journal, progress, undo }, LocalTransferHooks {}))
                     .errorLines;
    }
    CallTrace::stop();
    if (!errors.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
        return 4;
    }
    std::printf("finished\n");
    return 0;
}
