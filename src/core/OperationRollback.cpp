#include "core/OperationRollback.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"
#include "platform/Trash.h"

#include <QCoreApplication>

#include <functional>
#include <sys/stat.h>

namespace {

// Rolls back one item; every file-system step is checked, and the first failure ends the item.
class ItemRollback {
public:
    ItemRollback(const FileOperationJournal &journal, const RecoverableOperationItem &item, RecoveryResult &result)
        : m_journal(journal)
        , m_item(item)
        , m_result(result)
        , m_name(PathNames::lastComponent(item.sourcePath))
    {
    }

    void run()
    {
        const QString source = m_item.sourcePath;
        // While the sidecar is there the copy never took the destination's name.
        const bool copyUnnamed = m_item.sidecarPath && OperationRollback::itemExists(*m_item.sidecarPath);
        // A copy cut short in its hidden sidecar: partial data of our own, never seen under a name.
        // (Once the copy was recorded whole it had its name; a sidecar then is never removed.)
        if (copyUnnamed && !m_item.copyCompleted && step([&] { NoReplaceMove::removeMadeTree(*m_item.sidecarPath); }))
            ++m_result.removedPartialCount;
        if (m_journal.kind == RecoverableOperationKind::trash) {
            rollBackTrash(source);
            return;
        }
        if (!m_item.destinationPath)
            return;
        const QString destination = *m_item.destinationPath;
        const bool replacedExists
            = m_item.replacedTrashPath && OperationRollback::itemExists(*m_item.replacedTrashPath);
        const bool mayTouchDestination = !m_item.replacingExistingDestination || replacedExists;

        if (mayTouchDestination && OperationRollback::itemExists(destination)) {
            if (!madeByTheOperation(source, destination, copyUnnamed)) {
                if (replacedExists) {
                    m_result.errors.append(QCoreApplication::translate("OperationRollback",
                        "%1: another item took its name; the item it replaced stays in Trash at %2")
                                               .arg(m_name, *m_item.replacedTrashPath));
                }
                return;
            }
            if (m_journal.kind == RecoverableOperationKind::copy) {
                if (!trash(destination))
                    return;
            } else if (!rollBackMovedItem(source, destination)) {
                return;
            }
        }
        if (replacedExists && !OperationRollback::itemExists(destination)) {
            if (!step([&] { Trash::restore(*m_item.replacedTrashPath, destination); }))
                return;
            ++m_result.restoredCount;
        }
        if (m_item.replacingExistingDestination && !replacedExists)
            reportUnrecordedReplacement(source, destination);
    }

private:
    void rollBackTrash(const QString &source)
    {
        // A place another program emptied and gave to another item is no longer this item's.
        const bool trashed = m_item.trashPath && OperationRollback::itemExists(*m_item.trashPath)
            && Trash::holdsItemFrom(*m_item.trashPath, source);
        if (trashed && m_item.copyCompleted && OperationRollback::itemExists(source)) {
            // Taken into the Trash by copy, and the source not removed after it (its removal
            // failed or was cut): the copy in the Trash may be the only complete version, so both stay.
            m_result.errors.append(QCoreApplication::translate("OperationRollback",
                "%1: the copy in the Trash at %2 is complete, but the source could not be removed; both were kept")
                                       .arg(m_name, *m_item.trashPath));
            return;
        }
        if (trashed && !OperationRollback::itemExists(source)) {
            if (step([&] { Trash::restore(*m_item.trashPath, source); }))
                ++m_result.restoredCount;
        } else if (!trashed && !OperationRollback::itemExists(source)) {
            error(QCoreApplication::translate("OperationRollback",
                "%1: the item is in Trash but its exact location was not recorded; restore it from Trash manually"));
        }
    }

    // Whether the item at the destination is the operation's own, rather than one another program
    // put there before the operation's item took the name.
    bool madeByTheOperation(const QString &source, const QString &destination, bool copyUnnamed) const
    {
        if (copyUnnamed)
            return false;
        // Recorded only after the copy took its name.
        if (m_item.copyCompleted)
            return true;
        // On one file system a move is a rename, which leaves nothing at the source.
        return m_journal.kind != RecoverableOperationKind::move || !sameDevice(source, destination);
    }

    static bool sameDevice(const QString &source, const QString &destination)
    {
        struct stat sourceInfo { };
        struct stat destinationInfo { };
        return ::lstat(NativeNames::encode(source).constData(), &sourceInfo) == 0
            && ::lstat(NativeNames::encode(destination).constData(), &destinationInfo) == 0
            && sourceInfo.st_dev == destinationInfo.st_dev;
    }

    // False when the item's remaining steps must not run.
    bool rollBackMovedItem(const QString &source, const QString &destination)
    {
        const bool sourceExists = OperationRollback::itemExists(source);
        if (m_item.copyCompleted && sourceExists) {
            // The copy is whole and the source was not removed after it (its removal failed or was
            // cut, so it may be half gone): the copy may be the only complete version, so both stay.
            m_result.errors.append(QCoreApplication::translate("OperationRollback",
                "%1: the copy at %2 is complete, but the source could not be removed; both were kept")
                                       .arg(m_name, destination));
            if (m_item.replacedTrashPath && OperationRollback::itemExists(*m_item.replacedTrashPath)) {
                m_result.errors.append(
                    QCoreApplication::translate("OperationRollback", "%1: the item it replaced stays in Trash at %2")
                        .arg(m_name, *m_item.replacedTrashPath));
            }
            return false;
        }
        if (sourceExists)
            return trash(destination);
        if (!step([&] { NoReplaceMove::move(destination, source); }))
            return false;
        ++m_result.restoredCount;
        return true;
    }

    void reportUnrecordedReplacement(const QString &source, const QString &destination)
    {
        if (!OperationRollback::itemExists(destination)) {
            error(QCoreApplication::translate("OperationRollback",
                "%1: the previous destination is in Trash but its exact location was not recorded; restore it "
                "from Trash manually"));
        } else if (m_journal.kind == RecoverableOperationKind::move && !OperationRollback::itemExists(source)) {
            error(QCoreApplication::translate("OperationRollback",
                "%1: recovery could not safely distinguish the moved item from the previous destination"));
        } else if (trashedSinceStart(destination)) {
            // Something with the destination's path reached the Trash during the operation: it may be
            // the replaced item, so the user has to look.
            error(QCoreApplication::translate("OperationRollback",
                "%1: the previous destination may be in Trash but its exact location was not recorded; check "
                "Trash"));
        }
    }

    bool trashedSinceStart(const QString &destination) const
    {
        try {
            for (const Trash::Entry &entry : Trash::entriesFor(destination)) {
                if (entry.itemPresent && entry.deletionDate.isValid()
                    && entry.deletionDate.toSecsSinceEpoch() >= m_journal.startedAt.toSecsSinceEpoch())
                    return true;
            }
        } catch (const AppError &) {
        }
        return false;
    }

    bool trash(const QString &path)
    {
        if (!step([&] { Trash::moveToTrash(path); }))
            return false;
        ++m_result.removedPartialCount;
        return true;
    }

    bool step(const std::function<void()> &action)
    {
        try {
            action();
            return true;
        } catch (const AppError &failure) {
            m_result.errors.append(m_name + QStringLiteral(": ") + failure.message());
            return false;
        }
    }

    void error(const QString &pattern) { m_result.errors.append(pattern.arg(m_name)); }

    const FileOperationJournal &m_journal;
    const RecoverableOperationItem &m_item;
    RecoveryResult &m_result;
    const QString m_name;
};

} // namespace

namespace {

// Reservations are written before the journal line that names them, so a crash can leave a
// .trashinfo whose item never arrived, for any item of the operation, even one cut short.
void removeUnusedReservations(const FileOperationJournal &journal)
{
    QStringList reservedFor;
    for (const RecoverableOperationItem &item : journal.items) {
        reservedFor.append(journal.kind == RecoverableOperationKind::trash ? item.sourcePath
                                                                           : item.destinationPath.value_or(QString()));
    }
    reservedFor.removeAll(QString());
    Trash::removeOrphanedReservations(reservedFor, journal.startedAt);
}

} // namespace

RecoveryResult OperationRollback::rollBack(const FileOperationJournal &journal)
{
    RecoveryResult result;
    for (auto item = journal.items.crbegin(); item != journal.items.crend(); ++item) {
        if (item->state == RecoverableItemState::inProgress || item->state == RecoverableItemState::completed)
            ItemRollback(journal, *item, result).run();
    }
    removeUnusedReservations(journal);
    return result;
}

void OperationRollback::removeLeftovers(const FileOperationJournal &journal)
{
    // Once a copy was recorded whole it had its name: a sidecar then is never removed.
    for (const RecoverableOperationItem &item : journal.items) {
        try {
            if (item.sidecarPath && !item.copyCompleted && itemExists(*item.sidecarPath))
                NoReplaceMove::removeMadeTree(*item.sidecarPath);
        } catch (const AppError &) {
        }
    }
    removeUnusedReservations(journal);
}

bool OperationRollback::itemExists(const QString &path)
{
    struct stat info { };
    return ::lstat(NativeNames::encode(path).constData(), &info) == 0;
}
