#pragma once

#include "core/OperationJournal.h"
#include "core/OperationJournalWriter.h"
#include "core/OperationRollback.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

class ProgressCenter;

// One item's step in a batch of journal lines (`OperationRecovery::markItems`).
struct ItemMark {
    QUrl source;
    RecoverableItemState state = RecoverableItemState::inProgress;
    // In progress: the reserved place in the Trash; completed: where the item went.
    std::optional<QUrl> trash = std::nullopt;
    // In progress: the sidecar a copy into the Trash is made in.
    std::optional<QUrl> sidecar = std::nullopt;
    // A move, in progress or completed: where the item goes, replacing nothing.
    std::optional<QUrl> destination = std::nullopt;
    // In progress: a move across file systems whose copy is complete and synced (markItemCopied).
    bool copied = false;
};

// The texts of the "Interrupted File Operation" alert, published while it is to be shown.
struct OperationRecoveryPrompt {
    QString title;
    QString message;
    QString restoreButtonTitle;
    QString keepButtonTitle; // the destructive answer
};

// The operation journal of the local copy, move and Trash jobs, and the review and rollback of an
// operation that did not finish. One journaled operation at a time: while one runs, awaits review
// or is being rolled back, `beginOperation` gives none and the jobs refuse with
// `interruptedOperationRefusal()`.
//
// Every journal call suspends until its line is written (the writer works on the thread pool) and
// changes the in-memory journal only after that, so memory never runs ahead of the file: a step
// whose line failed leaves the item as it was and returns false. Lines that announce a step (the
// header, in progress, destination, copy complete) are synced before the call returns; lines that
// settle an item (completed, failed, skipped) reach the disk with the next synced line or when a
// kept journal is closed, since a lost one only leaves the item in progress, which recovery
// handles anyway. Jobs await each call before the file-system step it announces. GUI thread only.
//
// Jobs go over the items of the journal that beginOperation gives (duplicates already merged).
// Order of a job's calls (each line before the step it announces):
//  - Trash, a batch at a time: Trash::reserveAll (one sync barrier), markItems in progress with
//    the reserved places (one synced write), the renames (one barrier), markItems completed or
//    failed (one write). An item the Trash takes by copy goes alone after the renames: copy,
//    markItemCopied, removal of the source, markItemCompleted.
//  - Move, a run of items whose names are free at the destination: markItems in progress with
//    their destinations (one synced write), the renames (one barrier), markItems completed, and
//    back to pending for those the renames did not reach (one write); those go on one at a time.
//    The marks of a last run that moved every item go to finishOperation instead.
//  - Copy, and move across file systems, a run of items whose names are free at the destination:
//    markItems in progress with their destinations and sidecars (one synced write), the copies into
//    the sidecars, one sync barrier, the renames into place (one sync of the folder); a move then
//    marks the named items copied (markItems, one synced write) and only then removes their sources
//    (one sync of each folder); markItems completed or failed (one write). An item a run cannot
//    take (a taken name) goes alone:
//  - Copy and move: recordItemDestination with the copy's sidecar; when replacing, Trash::reserve for the destination,
//    recordItemDestination again with the reserved place, move the destination into the Trash;
//    then the copy or rename; a move across file systems calls markItemCopied once the copy is
//    synced and only then removes the source; markItemCompleted.
class OperationRecovery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPendingOperation READ hasPendingOperation NOTIFY pendingOperationChanged)
    Q_PROPERTY(bool showOperationRecoveryPrompt READ showOperationRecoveryPrompt WRITE setShowOperationRecoveryPrompt
            NOTIFY showOperationRecoveryPromptChanged)
    Q_PROPERTY(bool isRecoveringOperation READ isRecoveringOperation NOTIFY isRecoveringOperationChanged)
    Q_PROPERTY(QString operationRecoveryMessage READ operationRecoveryMessage NOTIFY pendingOperationChanged)

public:
    // `folder` is the application folder holding "operation-journal.jsonl" and the older
    // "operation-journal.json"; the rollback reports to `progress`.
    explicit OperationRecovery(const QString &folder, ProgressCenter &progress, QObject *parent = nullptr);
    ~OperationRecovery() override;

    static QString interruptedOperationRefusal();
    // Why `beginOperation` gives none now: an interrupted operation to resolve, or another one
    // that is running.
    QString beginRefusal() const;

    // Start-up: makes an interrupted operation found on disk the pending one. A journal file that
    // is not empty but cannot be read is renamed aside ("<name>.rejected-<time>"), never deleted
    // or overwritten. A rename cut between the two steps of its hidden name (ItemRename) is rolled
    // back at once, without the prompt.
    void loadInterruptedOperation();
    // Reads one journal file; none when it gives no journal.
    static std::optional<FileOperationJournal> loadJournal(const QString &path);

    const QString &journalPath() const { return m_journalPath; }
    const QString &legacyJournalPath() const { return m_legacyJournalPath; }

    // Journal calls. Sources given twice are merged (first occurrence) before the journal begins.
    QCoro::Task<std::optional<FileOperationJournal>> beginOperation(RecoverableOperationKind kind, QList<QUrl> sources);
    // `reservedTrash`: where the Trash job reserved the item's place, recorded before it moves.
    QCoro::Task<bool> markItemInProgress(QUuid operation, QUrl source, std::optional<QUrl> reservedTrash = {});
    // `sidecar`: where a copy of the item is made before it takes the destination's name.
    QCoro::Task<bool> recordItemDestination(QUuid operation, QUrl source, QUrl destination, bool replacing,
        std::optional<QUrl> replacedTrash, std::optional<QUrl> sidecar = {});
    // A move across file systems: the copy is complete and synced; the source is about to go.
    QCoro::Task<bool> markItemCopied(QUuid operation, QUrl source);
    QCoro::Task<bool> markItemCompleted(
        QUuid operation, QUrl source, std::optional<QUrl> destination, std::optional<QUrl> trash);
    QCoro::Task<bool> setItemState(QUuid operation, QUrl source, RecoverableItemState state);
    QCoro::Task<bool> markPendingItemsSkipped(QUuid operation, QList<QUrl> sources);
    // Many items' steps in one write, synced when any of them announces a step (in progress); all
    // or none of them are recorded.
    QCoro::Task<bool> markItems(QUuid operation, QList<ItemMark> marks);
    // True when the journal was deleted; false when it was kept for review (the prompt is raised)
    // or nothing matched. `lastMarks`, the job's last steps, are written as markItems writes them,
    // unless they leave no item unfinished: then the journal goes without them.
    QCoro::Task<bool> finishOperation(QUuid operation, QList<ItemMark> lastMarks = {});

    const std::optional<FileOperationJournal> &pendingOperation() const { return m_pendingOperation; }
    const std::optional<FileOperationJournal> &activeOperation() const { return m_activeOperation; }
    bool hasPendingOperation() const { return m_pendingOperation.has_value(); }
    bool showOperationRecoveryPrompt() const { return m_showPrompt; }
    void setShowOperationRecoveryPrompt(bool show);
    bool isRecoveringOperation() const { return m_isRecovering; }
    QString operationRecoveryMessage() const;
    // The alert to show now; none while it is not to be shown.
    std::optional<OperationRecoveryPrompt> operationRecoveryPrompt() const;
    // The window calls this when it is shown and whenever it becomes active again.
    void refreshOperationRecoveryPrompt();

    // "Restore Previous State": rolls the pending journal back off the GUI thread, reporting to the
    // progress centre. The journal is deleted only when nothing went wrong; otherwise it stays
    // pending and the error lines go to the active pane. While another operation runs, only the
    // pane is told to wait. Gives the result of the rollback, none when none ran.
    QCoro::Task<std::optional<RecoveryResult>> recoverInterruptedOperation();
    // "Keep Current Files": forgets the pending journal and deletes its files. The items stay as
    // they are; the copies' sidecars and unused Trash reservations go (OperationRollback::
    // removeLeftovers) before the next operation begins.
    void discardInterruptedOperation();
    void removeJournalFiles();

Q_SIGNALS:
    void pendingOperationChanged();
    void showOperationRecoveryPromptChanged();
    void isRecoveringOperationChanged();
    // For the active pane's error line.
    void errorForActivePane(const QString &message);
    // A rollback changed files: every pane lists its folder again.
    void panesNeedReload();

private:
    using ItemChange = std::function<void(RecoverableOperationItem &)>;
    using Sync = OperationJournalWriter::Sync;
    QCoro::Task<bool> updateItem(QUuid operation, QUrl source, ItemChange change, Sync sync = Sync::now);
    std::optional<int> activeIndex(const QUuid &operation, const QUrl &source) const;
    void setPendingOperation(std::optional<FileOperationJournal> journal);
    void setRecovering(bool recovering);
    void clearActive();
    void moveAside(const QString &path) const;

    ProgressCenter &m_progress;
    QString m_journalPath;
    QString m_legacyJournalPath;
    std::optional<FileOperationJournal> m_pendingOperation;
    std::optional<FileOperationJournal> m_activeOperation;
    QHash<QString, int> m_activeIndexByPath;
    std::shared_ptr<OperationJournalWriter> m_writer;
    QFuture<void> m_tidying;
    bool m_beginning = false;
    bool m_showPrompt = false;
    bool m_isRecovering = false;
};
