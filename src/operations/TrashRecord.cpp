/*
 * Undoes and redoes a finished move to the Trash from its pairs of original and trashed locations.
 * Undo restores what it can and returns a line for each item it could not, so it may be run again
 * for the rest. Redo is meant to be all or nothing: the pairs are replaced only when every item
 * has moved.
 */
#include "operations/TrashRecord.h"

#include "operations/FallibleStep.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/Trash.h"

#include <QCoreApplication>

QStringList TrashRecord::undo()
{
    QStringList lines;
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        // A repeated undo skips what an earlier one restored, as long as it is still there. If it
        // has vanished since, the mark is dropped and the item is tried again.
        if (restoredOriginals.contains(pair->source)) {
            if (fileOrLinkExists(pair->source))
                continue;
            restoredOriginals.remove(pair->source);
        }
        // A file at the trashed path is not enough: the Trash must also hold it as coming from
        // this source.
        if (!fileOrLinkExists(pair->trashed)
            || !Trash::holdsItemFrom(pair->trashed.toLocalFile(), pair->source.toLocalFile())) {
            lines << failedItemLine(
                pair->source, QCoreApplication::translate("TrashRecord", "it is no longer in Trash."));
        } else if (fileOrLinkExists(pair->source)) {
            lines << failedItemLine(pair->source,
                QCoreApplication::translate("TrashRecord", "an item already exists at the original location."));
        } else {
            try {
                Trash::restore(pair->trashed.toLocalFile(), pair->source.toLocalFile());
                restoredOriginals.insert(pair->source);
            } catch (const AppError &error) {
                lines << failedItemLine(pair->source, error.message());
            }
        }
    }
    return lines;
}

QStringList TrashRecord::redo()
{
    QStringList lines;
    QList<Pair> moved;
    for (const Pair &pair : std::as_const(pairs)) {
        if (!fileOrLinkExists(pair.source)) {
            lines << failedItemLine(
                pair.source, QCoreApplication::translate("TrashRecord", "it is no longer at the original location."));
            continue;
        }
        try {
            moved << Pair { pair.source, trashItemReturningURL(pair.source) };
        } catch (const AppError &error) {
            lines << failedItemLine(pair.source, error.message());
        }
    }
    // One failure takes back the whole redo, last move first, and keeps the old pairs.
    if (!lines.isEmpty()) {
        for (auto pair = moved.rbegin(); pair != moved.rend(); ++pair) {
            try {
                Trash::restore(pair->trashed.toLocalFile(), pair->source.toLocalFile());
            } catch (const AppError &) {
            }
        }
        return lines;
    }
    // The items now have new places in the Trash, so the old pairs and the marks of restored
    // originals no longer apply.
    pairs = moved;
    restoredOriginals.clear();
    return lines;
}
