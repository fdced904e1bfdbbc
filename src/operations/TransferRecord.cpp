/*
 * Reverses or repeats a finished transfer pair by pair, and cleans up after a single item that
 * failed. The flag and the Trash location kept in each pair carry the state between calls: undo
 * clears the flag and then tries to empty the Trash slot, redo sets the flag and refills the slot
 * with whatever it had to displace. A failure adds a line and the loop goes on with the next pair.
 * The roll-back works from its arguments alone and touches no pairs.
 */
#include "operations/TransferRecord.h"

#include "operations/FallibleStep.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"
#include "platform/Trash.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

// The %1 stays open for the caller: undo fills in the destination's folder, redo the source's.
QString goneText()
{
    return QCoreApplication::translate("TransferRecord", "it is no longer at %1.");
}

// Puts a replaced item back from the Trash when its place is free; true when nothing is left to do.
bool restoreReplaced(TransferRecord::Pair &pair, QStringList &lines)
{
    if (!pair.replacedTrash)
        return true;
    // Another program may have emptied the Trash and given the place to another item.
    if (!fileOrLinkExists(*pair.replacedTrash)
        || !Trash::holdsItemFrom(pair.replacedTrash->toLocalFile(), pair.destination.toLocalFile())) {
        lines << failedItemLine(
            pair.destination, QCoreApplication::translate("TransferRecord", "it is no longer in Trash."));
        // Forgotten for good, so a repeated undo doesn't report the same loss again. When the
        // restore below throws, the location is kept instead and the next undo retries it.
        pair.replacedTrash.reset();
        return false;
    }
    try {
        Trash::restore(pair.replacedTrash->toLocalFile(), pair.destination.toLocalFile());
        pair.replacedTrash.reset();
        return true;
    } catch (const AppError &error) {
        lines << failedItemLine(pair.destination, error.message());
        return false;
    }
}

} // namespace

QStringList TransferRecord::undo()
{
    QStringList lines;
    // Last pair first, so each step finds the places as they were just after its own transfer.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        if (pair->atDestination) {
            if (!fileOrLinkExists(pair->destination)) {
                lines << failedItemLine(pair->destination, goneText().arg(PathNames::parent(pair->destination.path())));
                // Skips the replaced item too: it stays in the Trash and the pair unchanged, so a
                // later undo can try both again.
                continue;
            }
            try {
                if (isMove)
                    NoReplaceMove::move(pair->destination.toLocalFile(), pair->source.toLocalFile());
                else
                    Trash::moveToTrash(pair->destination.toLocalFile());
                pair->atDestination = false;
            } catch (const AppError &error) {
                lines << failedItemLine(pair->destination, error.message());
                continue;
            }
        }
        // Also reached when an earlier undo took the item back but could not restore the replaced
        // one; only that half is then retried.
        restoreReplaced(*pair, lines);
    }
    return lines;
}

QStringList TransferRecord::redo()
{
    QStringList lines;
    for (Pair &pair : pairs) {
        if (pair.atDestination)
            continue;
        if (!fileOrLinkExists(pair.source)) {
            lines << failedItemLine(pair.source, goneText().arg(PathNames::parent(pair.source.path())));
            continue;
        }
        // Set only once the Trash has taken the item, so the catch can tell a failed transfer,
        // which must bring it back, from a failed trashing, which has nothing to bring back.
        std::optional<QUrl> displaced;
        try {
            if (fileOrLinkExists(pair.destination))
                displaced = QUrl::fromLocalFile(Trash::moveToTrash(pair.destination.toLocalFile()));
            if (isMove)
                NoReplaceMove::move(pair.source.toLocalFile(), pair.destination.toLocalFile());
            else
                NoReplaceMove::copy(pair.source.toLocalFile(), pair.destination.toLocalFile());
            pair.replacedTrash = displaced;
            pair.atDestination = true;
        } catch (const AppError &error) {
            lines << failedItemLine(pair.source, error.message());
            if (displaced) {
                try {
                    Trash::restore(displaced->toLocalFile(), pair.destination.toLocalFile());
                } catch (const AppError &) {
                    pair.replacedTrash = displaced; // the next undo still knows where it is
                }
            }
        }
    }
    return lines;
}

QStringList TransferRecord::rollBack(const QUrl &source, const QUrl &target,
    const std::optional<NoReplaceMove::EntryIdentity> &made, const std::optional<QUrl> &replacedTrash, bool isMove)
{
    QStringList problems;
    try {
        if (made && NoReplaceMove::identityOf(target.toLocalFile()) == made) {
            // With the source still there the target is a spare copy; with a move's source gone it
            // is the item itself and goes back.
            if (!isMove || fileOrLinkExists(source))
                Trash::moveToTrash(target.toLocalFile());
            else
                NoReplaceMove::move(target.toLocalFile(), source.toLocalFile());
        }
    } catch (const AppError &error) {
        problems << QCoreApplication::translate("TransferRecord", "could not reverse partial transfer (%1)")
                        .arg(error.message());
    }
    // Tried even if the step above failed.
    if (replacedTrash && fileOrLinkExists(*replacedTrash)
        && Trash::holdsItemFrom(replacedTrash->toLocalFile(), target.toLocalFile())) {
        try {
            // Thrown to the catch just below, so an occupied place is reported like a failed
            // restore.
            if (fileOrLinkExists(target))
                throw AppError(systemErrorText(EEXIST));
            Trash::restore(replacedTrash->toLocalFile(), target.toLocalFile());
        } catch (const AppError &error) {
            problems << QCoreApplication::translate("TransferRecord", "could not restore replaced item (%1)")
                            .arg(error.message());
        }
    }
    return problems;
}
