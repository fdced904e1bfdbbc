/*
 * Turns calls into the Trash layer into closures that hold their own copies of paths and
 * reservations, so a job can hand a step to another thread and keep no argument alive for it. The
 * steps that reserve, move or release one item let an AppError through to whoever runs them. Batch
 * items carry an error text each instead, and removing a source turns its AppError into a return
 * value.
 */
#include "operations/TrashHelpers.h"

#include "platform/AppError.h"
#include "platform/Trash.h"

QUrl trashItemReturningURL(const QUrl &url)
{
    return QUrl::fromLocalFile(Trash::moveToTrash(url.toLocalFile()));
}

void trashItem(const QUrl &url)
{
    try {
        Trash::moveToTrash(url.toLocalFile());
    } catch (const AppError &) {
    }
}

std::function<Trash::Reservation()> trashReservationStep(QString path)
{
    return [path] { return Trash::reserve(path); };
}

std::function<void()> trashMoveStep(Trash::Reservation place, QString path)
{
    return [place, path] { Trash::moveInto(place, path); };
}

std::function<void()> trashReleaseStep(Trash::Reservation place)
{
    return [place] { Trash::release(place); };
}

std::function<QList<Trash::BatchItem>()> trashReserveAllStep(QStringList paths)
{
    return [paths] { return Trash::reserveAll(paths); };
}

std::function<QList<Trash::BatchItem>()> trashRenameAllStep(QList<Trash::BatchItem> items, QStringList paths)
{
    // Mutable because the renames work on the closure's own copy of the items; the caller sees the
    // results only in the returned list.
    return [items, paths]() mutable {
        Trash::renameAllInto(items, paths);
        return items;
    };
}

std::function<void()> trashReleaseAllStep(QList<Trash::BatchItem> items)
{
    return [items] {
        // An item whose reservation failed carries an error and is passed over.
        for (const Trash::BatchItem &item : items) {
            if (item.error.isEmpty())
                Trash::release(item.place);
        }
    };
}

std::function<NoReplaceMove::Outcome()> trashRenameOrCopyStep(Trash::Reservation place, QString path)
{
    return [place, path] { return Trash::renameOrCopyInto(place, path); };
}

std::function<void()> trashDiscardCopyStep(Trash::Reservation place)
{
    return [place] {
        try {
            // The copy goes before its place: if removing it throws, the release is skipped too.
            NoReplaceMove::removeMadeTree(place.trashPath);
            Trash::release(place);
        } catch (const AppError &) {
        }
    };
}

std::optional<SourceLeft> removeSource(const QString &path, bool syncFolder)
{
    // Set by the callback during the removal, so after a throw it tells an untouched source from a
    // partly removed one.
    bool anyGone = false;
    const auto gone = [&anyGone] { anyGone = true; };
    try {
        if (syncFolder)
            NoReplaceMove::removeTree(path, gone);
        else
            NoReplaceMove::removeTreeUnsynced(path, gone);
        return std::nullopt;
    } catch (const AppError &error) {
        return SourceLeft { error.message(), anyGone };
    }
}

std::function<std::optional<SourceLeft>()> removeSourceStep(QString path)
{
    return [path] { return removeSource(path); };
}
