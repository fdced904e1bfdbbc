// A stand-in for the local copy, move and Trash jobs that the crash test kills. It runs one
// operation over the top-level items of a source folder, calling the journal and the file system
// in the order the jobs do, and counts kill points: after every journal line and between the
// file-system steps (also after each entry a copy makes or a removal takes away). When the count
// reaches CORVALENT_KILL_POINT it sends itself SIGKILL. A run that ends prints "finished <count>".
//
//   journal_crash_helper copy|move|trash <source folder> [<destination folder>]
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/NoReplaceMove.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>

#include <QCoroTask>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

int killAt = 0;
int passed = 0;

void killPoint()
{
    if (++passed == killAt)
        std::raise(SIGKILL);
}

bool exists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

template<typename T>
T journaled(QCoro::Task<T> &&step)
{
    T result = QCoro::waitFor(std::move(step));
    killPoint();
    return result;
}

// One item of a copy or move into `destination`, replacing what has its name there.
void transferItem(OperationRecovery &recovery, const QUuid &operation, bool move, const QString &source,
                  const QString &destination)
{
    const QUrl sourceUrl = QUrl::fromLocalFile(source);
    const QString target = destination + QLatin1Char('/') + QFileInfo(source).fileName();
    const QUrl targetUrl = QUrl::fromLocalFile(target);
    const bool replacing = exists(target);
    if (!journaled(recovery.recordItemDestination(operation, sourceUrl, targetUrl, replacing, {})))
        throw AppError(QStringLiteral("journal refused"));
    if (replacing) {
        const Trash::Reservation place = Trash::reserve(target);
        killPoint();
        journaled(recovery.recordItemDestination(operation, sourceUrl, targetUrl, true,
                                                 QUrl::fromLocalFile(place.trashPath)));
        Trash::moveInto(place, target);
        killPoint();
    }
    if (!move) {
        NoReplaceMove::copy(source, target, killPoint);
        killPoint();
    } else if (NoReplaceMove::renameOrCopy(source, target, killPoint) == NoReplaceMove::Outcome::Copied) {
        killPoint();
        journaled(recovery.markItemCopied(operation, sourceUrl));
        NoReplaceMove::removeTree(source, killPoint);
        killPoint();
    } else {
        killPoint();
    }
    journaled(recovery.markItemCompleted(operation, sourceUrl, targetUrl, {}));
}

void trashItem(OperationRecovery &recovery, const QUuid &operation, const QString &source)
{
    const QUrl sourceUrl = QUrl::fromLocalFile(source);
    const Trash::Reservation place = Trash::reserve(source);
    killPoint();
    journaled(recovery.markItemInProgress(operation, sourceUrl, QUrl::fromLocalFile(place.trashPath)));
    Trash::moveInto(place, source);
    killPoint();
    journaled(recovery.markItemCompleted(operation, sourceUrl, {}, QUrl::fromLocalFile(place.trashPath)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    killAt = qEnvironmentVariableIntValue("CORVALENT_KILL_POINT");
    const QString kind = arguments[1];
    const QDir sourceFolder(arguments[2]);
    const QString destination = arguments.value(3);

    QList<QUrl> sources;
    for (const QString &name : sourceFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                          | QDir::System,
                                                      QDir::Name))
        sources.append(QUrl::fromLocalFile(sourceFolder.filePath(name)));

    OperationRecovery recovery(AppPaths::applicationFolder(), ProgressCenter::shared());
    const RecoverableOperationKind journalKind = kind == QLatin1String("trash") ? RecoverableOperationKind::trash
        : kind == QLatin1String("move")                                        ? RecoverableOperationKind::move
                                                                               : RecoverableOperationKind::copy;
    const auto journal = journaled(recovery.beginOperation(journalKind, sources));
    if (!journal)
        return 3;
    try {
        for (const QUrl &source : sources) {
            if (journalKind == RecoverableOperationKind::trash)
                trashItem(recovery, journal->id, source.toLocalFile());
            else
                transferItem(recovery, journal->id, journalKind == RecoverableOperationKind::move,
                             source.toLocalFile(), destination);
        }
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 4;
    }
    if (!journaled(recovery.finishOperation(journal->id)))
        return 5;
    std::printf("finished %d\n", passed);
    return 0;
}
