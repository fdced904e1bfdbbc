/*
 * Renames a local item in one step where the target lookup allows it, else in two steps through a
 * temporary name under a journaled operation, and replays recorded renames for undo and redo. Disk
 * work runs in detached steps that turn an AppError into a failure text, while the coroutines
 * awaiting them make the journal calls and decide what comes next. Undo and redo actions made over
 * one record share its per-pair flags, which is how each learns what the other has moved.
 */
#include "operations/ItemRename.h"

#include "core/OperationRecovery.h"
#include "core/OperationRollback.h"
#include "operations/FallibleStep.h"
#include "platform/AppError.h"
#include "platform/CaseOnlyRename.h"
#include "platform/DetachedTask.h"
#include "platform/NoReplaceMove.h"

#include <QCoreApplication>
#include <QUrl>

#include <cerrno>

namespace {

// What the first look at the target led to.
enum class FirstStep { done, taken, throughTemporary };

// `step` counts only while `failure` is empty: a caught error also comes back as `done`, so the
// failure has to be tested first.
struct FirstLook {
    FirstStep step = FirstStep::done;
    QString failure;
};

// Built outside the coroutines (see DetachedTask.h on lambda captures).
std::function<FirstLook()> firstStep(QString source, QString target)
{
    return [source = std::move(source), target = std::move(target)] {
        try {
            switch (CaseOnlyRename::lookUp(source, target)) {
            case CaseOnlyRename::Target::free:
                // Refuses a name taken since the look, as any rename here does.
                NoReplaceMove::move(source, target);
                return FirstLook {};
            case CaseOnlyRename::Target::otherItem:
                return FirstLook { FirstStep::taken, {} };
            case CaseOnlyRename::Target::sameEntry:
                if (CaseOnlyRename::renameDirectly(source, target))
                    return FirstLook {};
                break;
            case CaseOnlyRename::Target::sameEntryByListing:
                break;
            }
            // Reached only from the two same-entry cases: a direct rename that was not taken, or a
            // match known by listing alone, for which none is tried.
            return FirstLook { FirstStep::throughTemporary, {} };
        } catch (const AppError &error) {
            return FirstLook { FirstStep::done, error.message() };
        }
    };
}

struct TwoSteps {
    QString failure;
    bool stranded = false; // the item is still under the temporary name
};

std::function<TwoSteps()> twoSteps(QString source, QString temporary, QString target)
{
    return [source = std::move(source), temporary = std::move(temporary), target = std::move(target)] {
        try {
            CaseOnlyRename::renameThrough(source, temporary, target);
            return TwoSteps {};
        } catch (const AppError &error) {
            // The error alone does not tell which of the two renames failed, so the disk is asked
            // whether the temporary name exists.
            return TwoSteps { error.message(), OperationRollback::itemExists(temporary) };
        }
    };
}

ItemRenameOutcome failed(const QString &failure)
{
    return { ItemRenameOutcome::Result::failed, failure };
}

} // namespace

// The paths are taken by value so the coroutine frame owns them across its awaits; `journal` is a
// reference and must outlive the task.
QCoro::Task<ItemRenameOutcome> renameItem(OperationRecovery &journal, QString source, QString target)
{
    QCoro::Task<FirstLook> looking = awaitDetached(firstStep(source, target));
    const FirstLook look = co_await std::move(looking);
    if (!look.failure.isEmpty())
        co_return failed(look.failure);
    if (look.step == FirstStep::taken)
        co_return ItemRenameOutcome { ItemRenameOutcome::Result::nameTaken, {} };
    if (look.step == FirstStep::done)
        co_return ItemRenameOutcome {};

    const QUrl sourceURL = QUrl::fromLocalFile(source);
    QCoro::Task<std::optional<FileOperationJournal>> beginning
        = journal.beginOperation(RecoverableOperationKind::move, { sourceURL });
    const std::optional<FileOperationJournal> begun = co_await std::move(beginning);
    if (!begun)
        co_return failed(journal.beginRefusal());
    const QString temporary = CaseOnlyRename::temporaryPathFor(source);
    QCoro::Task<bool> recording
        = journal.recordItemDestination(begun->id, sourceURL, QUrl::fromLocalFile(temporary), false, {});
    TwoSteps steps;
    // The item moves only once its temporary name is on record. If recording fails, `stranded`
    // stays false, so the operation begun above is still finished below and the failure returned.
    if (co_await std::move(recording)) {
        QCoro::Task<TwoSteps> renaming = awaitDetached(twoSteps(source, temporary, target));
        steps = co_await std::move(renaming);
    } else {
        steps.failure
            = QCoreApplication::translate("ItemRename", "The rename could not be recorded in the operation journal.");
    }
    // An item left under the temporary name keeps the journal, for the user to restore it; otherwise
    // it has one of its own names and the journal goes.
    QList<ItemMark> marks;
    // The mark settles the journal entry and does not mean success: a rename that failed with the
    // item not stranded gets it too, and its reason is returned separately.
    if (!steps.stranded)
        marks << ItemMark { sourceURL, RecoverableItemState::completed };
    QCoro::Task<bool> finishing = journal.finishOperation(begun->id, marks);
    co_await std::move(finishing);
    if (!steps.failure.isEmpty())
        co_return failed(steps.failure);
    co_return ItemRenameOutcome {};
}

RenameRecord::RenameRecord(const QList<RenamePair> &moved)
{
    // The pairs have already moved when the record is built, so a first undo considers each of
    // them and a redo before it would pass over them.
    for (const RenamePair &pair : moved)
        pairs << Pair { pair, true };
}

namespace {

// Pairs are reached by index: the record outlives each await, but no reference into it should.
QCoro::Task<bool> moveRecorded(OperationRecovery *journal, std::shared_ptr<RenameRecord> record, bool undo,
    QString heading, std::function<void(const QString &)> report)
{
    QStringList lines;
    const qsizetype count = record->pairs.size();
    for (qsizetype step = 0; step < count; ++step) {
        // With three pairs undo visits 2, 1, 0. If b became c and then a became b, b must go back
        // to a before c can take the name b again.
        const qsizetype k = undo ? count - 1 - step : step;
        // Undo wants pairs still renamed, redo those taken back; the rest are passed over.
        if (record->pairs.at(k).renamed != undo)
            continue;
        const RenamePair names = record->pairs.at(k).names;
        const QString from = (undo ? names.destination : names.source).toLocalFile();
        const QString to = (undo ? names.source : names.destination).toLocalFile();
        QCoro::Task<ItemRenameOutcome> renaming = renameItem(*journal, from, to);
        const ItemRenameOutcome outcome = co_await std::move(renaming);
        if (outcome.result == ItemRenameOutcome::Result::renamed) {
            // Set only on success, so a pair that failed is tried again by the next run in the
            // same direction, and the loop goes on to the others.
            record->pairs[k].renamed = !undo;
            continue;
        }
        // A taken name comes back without a failure text, so the system's wording for EEXIST
        // stands in.
        const QString reason
            = outcome.result == ItemRenameOutcome::Result::nameTaken ? systemErrorText(EEXIST) : outcome.failure;
        lines << failedItemLine(QUrl::fromLocalFile(from), reason);
    }
    co_return succeededOrReported(lines, heading, report);
}

} // namespace

UndoAction renameUndoAction(OperationRecovery &journal, std::shared_ptr<RenameRecord> record, bool undo,
    std::function<void(const QString &)> report)
{
    const QString heading = undo ? QCoreApplication::translate("BatchRename", "Undo could not rename all items back:\n")
                                 : QCoreApplication::translate("BatchRename", "Redo could not rename all items:\n");
    // The action holds a bare pointer to the journal, which must outlive it, but shares ownership
    // of the record.
    return [journal = &journal, record = std::move(record), undo, heading, report = std::move(report)] {
        return moveRecorded(journal, record, undo, heading, report);
    };
}
