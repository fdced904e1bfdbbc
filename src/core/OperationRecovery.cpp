/*
 * Keeps the running file operation recorded in a journal on disk, and rolls back or discards one
 * that was left unfinished. beginOperation creates the file and its copy in memory, the updating
 * methods write changed items before they alter that copy, and finishOperation either deletes the
 * journal or turns it into the pending operation. File work runs on pool threads, so the updating
 * methods check the operation's id again after a co_await. A pending operation blocks new ones
 * until a rollback ends without errors or the user's current files are kept.
 */
#include "core/OperationRecovery.h"

#include "core/OperationJournalWriter.h"
#include "core/ProgressCenter.h"
#include "platform/CaseOnlyRename.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/ParallelWork.h"
#include "platform/RenameNoReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <vector>

namespace {

// The key items are looked up by. Cleaning works on the text alone: "/a//b/" and "/a/./b" both
// become "/a/b", while links are not resolved and case is kept. newJournal builds its keys by the
// same two steps, and both must stay alike or lookups miss.
QString pathKey(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

std::optional<QString> pathOf(const std::optional<QUrl> &url)
{
    return url ? std::optional<QString>(url->toLocalFile()) : std::nullopt;
}

// A file that is missing or cannot be opened reads as empty, which the line decoder answers with
// no journal.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Thousands of items are prepared in chunks of this many, several chunks at once.
constexpr qsizetype itemChunkSize = 512;

// What the pool hands back to beginOperation. An index in indexByPath counts for
// header.sourcePaths and for items alike, so the two lists must keep the same order and length;
// the same index names the item in update lines.
struct NewJournal {
    JournalHeader header;
    QHash<QString, int> indexByPath;
    QList<RecoverableOperationItem> items;
    bool started = false;
};

// The header and the items of a journal of `sources`, those given twice merged (first occurrence).
NewJournal newJournal(JournalHeader header, const QList<QUrl> &sources)
{
    const qsizetype count = sources.size();
    QStringList paths(count);
    QStringList keys(count);
    QString *pathData = paths.data();
    QString *keyData = keys.data();
    // Only the conversion of the paths runs in parallel, each worker writing its own positions.
    // The merge further down stays serial, because an index depends on how many different paths
    // came before it.
    forEachChunkInParallel(count, itemChunkSize, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            pathData[i] = sources.at(i).toLocalFile();
            keyData[i] = QDir::cleanPath(pathData[i]);
        }
    });
    NewJournal journal { std::move(header), {}, {} };
    journal.indexByPath.reserve(count);
    journal.header.sourcePaths.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The first occurrence decides both the index and the spelling that is stored. Sources
        // "/a/x", "/a/x/" and "/a/y" leave two items: "/a/x" at 0 and "/a/y" at 1, and a later
        // mark for "/a/x/" still finds 0.
        if (!journal.indexByPath.contains(keys.at(i))) {
            journal.indexByPath.insert(keys.at(i), int(journal.header.sourcePaths.size()));
            journal.header.sourcePaths.append(paths.at(i));
        }
    }
    const QStringList &kept = journal.header.sourcePaths;
    journal.items.resize(kept.size());
    RecoverableOperationItem *items = journal.items.data();
    forEachChunkInParallel(kept.size(), itemChunkSize, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            items[i] = RecoverableOperationItem::pending(kept.at(i));
    });
    return journal;
}

using ChangedItems = QList<std::pair<int, RecoverableOperationItem>>;

// The items of `items` as `marks` leave them, in the marks' order; none when a mark names no item.
// `announces` tells whether any of them announces a step (is in progress).
std::optional<ChangedItems> markedItems(const QList<ItemMark> &marks, const QList<RecoverableOperationItem> &items,
    const QHash<QString, int> &indexByPath, bool &announces)
{
    // Sized up front, one slot for each mark, so workers can fill it in any order and the result
    // still follows the marks.
    ChangedItems changed(marks.size());
    std::pair<int, RecoverableOperationItem> *out = changed.data();
    std::atomic<bool> unknown = false;
    std::atomic<bool> inProgress = false;
    forEachChunkInParallel(marks.size(), itemChunkSize, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const ItemMark &mark = marks.at(i);
            const auto found = indexByPath.constFind(pathKey(mark.source));
            if (found == indexByPath.constEnd() || *found < 0 || *found >= items.size()) {
                // The return ends this chunk only; others may run on, but the flag makes the whole
                // result be dropped, so one unknown source rejects the batch.
                unknown = true;
                return;
            }
            // Each mark starts from the item as it was before the batch. Two marks for one item
            // therefore do not add up: the later record replaces the earlier one whole, both in
            // the file and in memory.
            RecoverableOperationItem item = items.at(*found);
            // A destination given here drops what was recorded about replacing a file at an
            // earlier one; recordItemDestination is the call that records a replacement.
            if (mark.destination) {
                item.destinationPath = mark.destination->toLocalFile();
                item.replacingExistingDestination = false;
                item.replacedTrashPath.reset();
            }
            if (mark.trash)
                item.trashPath = mark.trash->toLocalFile();
            // A mark in progress sets the sidecar afresh, to nothing when it names none, while
            // copyCompleted once true stays true. Completion clears the sidecar; failed and
            // skipped leave it recorded, so that a partial copy can still be found.
            if (mark.state == RecoverableItemState::inProgress) {
                item.sidecarPath = pathOf(mark.sidecar);
                item.copyCompleted = item.copyCompleted || mark.copied;
                inProgress = true;
            } else if (mark.state == RecoverableItemState::completed) {
                item.sidecarPath.reset();
            }
            item.state = mark.state;
            out[i] = { *found, std::move(item) };
        }
    });
    if (unknown)
        return std::nullopt;
    announces = inProgress;
    return changed;
}

// Whether `marks` leave no item of `items` unfinished: a mark sets its item's state.
bool finishesAll(
    const QList<ItemMark> &marks, const QList<RecoverableOperationItem> &items, const QHash<QString, int> &indexByPath)
{
    // Starts from the states in memory and lets the marks override them in order. With one item
    // completed and one in progress, a mark that completes the second gives true; a mark that sets
    // the first back to pending gives false. Failed and skipped count as finished, and a source
    // that names no item gives false.
    std::vector<char> finished(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        finished[size_t(i)] = !items.at(i).isUnfinished();
    for (const ItemMark &mark : marks) {
        const auto found = indexByPath.constFind(pathKey(mark.source));
        if (found == indexByPath.constEnd() || *found < 0 || *found >= items.size())
            return false;
        finished[size_t(*found)] = !RecoverableOperationItem::isUnfinished(mark.state);
    }
    return std::all_of(finished.cbegin(), finished.cend(), [](char done) { return done != 0; });
}

// Built outside the coroutine (see DetachedTask.h on lambda captures).
std::function<bool()> finishCheck(
    QList<ItemMark> marks, QList<RecoverableOperationItem> items, QHash<QString, int> indexByPath)
{
    // The function owns its copies of the lists, so it can run on the pool whatever happens to the
    // active operation meanwhile.
    return [marks, items, indexByPath] { return finishesAll(marks, items, indexByPath); };
}

// The journal ItemRename keeps for a rename that takes a hidden name between its two steps.
bool isRenameThroughHiddenName(const FileOperationJournal &journal)
{
    if (journal.kind != RecoverableOperationKind::move || journal.items.size() != 1)
        return false;
    const RecoverableOperationItem &item = journal.items.first();
    return item.destinationPath && CaseOnlyRename::isTemporaryPathFor(item.sourcePath, *item.destinationPath);
}

} // namespace

// Only works out the two paths; nothing is read from disk until loadInterruptedOperation is
// called.
OperationRecovery::OperationRecovery(const QString &folder, ProgressCenter &progress, QObject *parent)
    : QObject(parent)
    , m_progress(progress)
    , m_journalPath(folder + QStringLiteral("/operation-journal.jsonl"))
    , m_legacyJournalPath(folder + QStringLiteral("/operation-journal.json"))
{
}

OperationRecovery::~OperationRecovery() = default;

QString OperationRecovery::interruptedOperationRefusal()
{
    return tr("Resolve the interrupted file operation before starting another one.");
}

// Chooses the text from the current state. A pending operation or a running rollback is tested
// first, because waiting does not clear an operation that needs a decision.
QString OperationRecovery::beginRefusal() const
{
    if (m_pendingOperation || m_isRecovering)
        return interruptedOperationRefusal();
    return tr("Wait for the current file operation to finish.");
}

std::optional<FileOperationJournal> OperationRecovery::loadJournal(const QString &path)
{
    return OperationJournalFormat::decodeLines(readFile(path));
}

void OperationRecovery::loadInterruptedOperation()
{
    // The line file comes first, and the older document is read only when it gives no journal.
    // finishOperation deletes the journal of an operation that ended, so one that decodes counts
    // as interrupted whatever the states of its items.
    std::optional<FileOperationJournal> journal = loadJournal(m_journalPath);
    if (!journal) {
        // Needed before the next operation starts: the writer's start unlinks whatever lies at
        // this path.
        moveAside(m_journalPath);
        journal = OperationJournalFormat::decodeDocument(readFile(m_legacyJournalPath));
        if (!journal)
            moveAside(m_legacyJournalPath);
    }
    setPendingOperation(std::move(journal));
    // A rename through a hidden name cut between its two steps leaves nothing to decide: the item
    // goes back to its old name at once, as "Restore Previous State" would put it.
    if (m_pendingOperation && isRenameThroughHiddenName(*m_pendingOperation))
        recoverInterruptedOperation(); // runs on; reports to the progress centre
}

void OperationRecovery::moveAside(const QString &path) const
{
    // A file a newer version wrote, or one damaged beyond its last line, may still be the only
    // record of what happened: keep it for the user instead of overwriting it later.
    if (QFileInfo(path).size() == 0)
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The first try ends in the time stamp, the next ones add "-2", "-3" and so on. Only a name
    // already taken leads to another try; after any other error the file stays where it is, since
    // a repeat could go on for ever.
    for (int number = 1;; ++number) {
        QString aside = path + QStringLiteral(".rejected-") + stamp;
        if (number > 1)
            aside += QLatin1Char('-') + QString::number(number);
        if (renameNoReplace(NativeNames::encode(path).constData(), NativeNames::encode(aside).constData()) == 0
            || errno != EEXIST)
            return;
    }
}

QCoro::Task<std::optional<FileOperationJournal>> OperationRecovery::beginOperation(
    RecoverableOperationKind kind, QList<QUrl> sources)
{
    // m_beginning covers the time between this check and the moment m_activeOperation is set. The
    // coroutine is suspended in between, and a second call could otherwise pass the check and
    // replace the same journal file.
    if (m_pendingOperation || m_activeOperation || m_beginning || m_isRecovering)
        co_return std::nullopt;

    JournalHeader header { 2, QUuid::createUuid(), kind, QDateTime::currentDateTimeUtc(), {} };
    // Drops the milliseconds, so 12:00:05.730 becomes 12:00:05 in the header and in the journal in
    // memory alike.
    header.startedAt = QDateTime::fromSecsSinceEpoch(header.startedAt.toSecsSinceEpoch(), Qt::UTC);

    m_beginning = true;
    // The leftovers of an operation whose files were just kept go first: a reservation this one
    // makes for the same item would be taken for one of them.
    if (!m_tidying.isFinished()) {
        QFuture<void> tidying = m_tidying;
        co_await tidying;
    }
    // Shared with the pool tasks: each holds its own reference, so the writer outlives a
    // clearActive that happens while a line is being written.
    auto writer = std::make_shared<OperationJournalWriter>(m_journalPath);
    // Every future is named before it is awaited: GCC 12 frees the captures of a lambda temporary
    // inside a co_await operand too early. Thousands of items are put together there too.
    auto work = QtConcurrent::run([writer, header, sources] {
        NewJournal journal = newJournal(header, sources);
        journal.started = writer->start(journal.header);
        return journal;
    });
    NewJournal begun = co_await work;
    // Nothing is awaited from here until m_activeOperation is set, so no other call can slip in
    // between. When the file could not be made, the flag is down again and a later attempt is
    // possible.
    m_beginning = false;
    if (!begun.started)
        co_return std::nullopt;

    FileOperationJournal journal { 2, header.id, kind, header.startedAt, std::move(begun.items) };
    m_writer = writer;
    m_activeOperation = journal;
    m_activeIndexByPath = std::move(begun.indexByPath);
    co_return journal;
}

// Ties a call to the running operation: a late call with the id of an operation that has ended
// finds nothing, even if its path also occurs in the current one.
std::optional<int> OperationRecovery::activeIndex(const QUuid &operation, const QUrl &source) const
{
    if (!m_activeOperation || m_activeOperation->id != operation || !m_writer)
        return std::nullopt;
    const auto found = m_activeIndexByPath.constFind(pathKey(source));
    if (found == m_activeIndexByPath.constEnd() || *found < 0 || *found >= m_activeOperation->items.size())
        return std::nullopt;
    return *found;
}

QCoro::Task<bool> OperationRecovery::updateItem(QUuid operation, QUrl source, ItemChange change, Sync sync)
{
    const std::optional<int> index = activeIndex(operation, source);
    if (!index)
        co_return false;
    // The change is made to a copy, and the line holds the complete item, as loading expects.
    // Updates of the same item must be awaited one after the other: two that overlap start from
    // the same copy, and the one that ends last would drop the other's fields.
    RecoverableOperationItem item = m_activeOperation->items[*index];
    change(item);
    const JournalUpdate update = JournalUpdate::of(*index, item);
    const auto writer = m_writer;
    auto work = QtConcurrent::run([writer, update, sync] { return writer->appendUpdateLine(update, sync); });
    const bool written = co_await work;
    // Only a line that is in the file changes the journal in memory.
    if (written && m_activeOperation && m_activeOperation->id == operation)
        m_activeOperation->items[*index] = item;
    co_return written;
}

QCoro::Task<bool> OperationRecovery::markItemInProgress(QUuid operation, QUrl source, std::optional<QUrl> reservedTrash)
{
    // Without a reservation a trash path recorded earlier stays in the item.
    return updateItem(operation, source, [trash = pathOf(reservedTrash)](RecoverableOperationItem &item) {
        if (trash)
            item.trashPath = trash;
        item.state = RecoverableItemState::inProgress;
    });
}

QCoro::Task<bool> OperationRecovery::recordItemDestination(QUuid operation, QUrl source, QUrl destination,
    bool replacing, std::optional<QUrl> replacedTrash, std::optional<QUrl> sidecar)
{
    // Overwrites everything recorded about the destination, even with nothing. When an item is
    // given a second destination, a replaced file or sidecar noted for the first does not linger.
    return updateItem(operation, source,
        [destination = destination.toLocalFile(), replacing, replaced = pathOf(replacedTrash),
            sidecar = pathOf(sidecar)](RecoverableOperationItem &item) {
            item.destinationPath = destination;
            item.replacingExistingDestination = replacing;
            item.replacedTrashPath = replaced;
            item.sidecarPath = sidecar;
            item.state = RecoverableItemState::inProgress;
        });
}

QCoro::Task<bool> OperationRecovery::markItemCopied(QUuid operation, QUrl source)
{
    // The state remains in progress because the source still has to be removed; markItemCompleted
    // ends the item.
    return updateItem(operation, source, [](RecoverableOperationItem &item) {
        item.copyCompleted = true;
        item.state = RecoverableItemState::inProgress;
    });
}

QCoro::Task<bool> OperationRecovery::markItemCompleted(
    QUuid operation, QUrl source, std::optional<QUrl> destination, std::optional<QUrl> trash)
{
    // Paths that are not given keep their recorded values. The line needs no sync of its own: if a
    // power loss takes it, the item is still in progress on disk, and recovery handles that like a
    // completed one.
    return updateItem(
        operation, source,
        [destination = pathOf(destination), trash = pathOf(trash)](RecoverableOperationItem &item) {
            if (destination)
                item.destinationPath = destination;
            if (trash)
                item.trashPath = trash;
            item.sidecarPath.reset(); // it took its name
            item.state = RecoverableItemState::completed;
        },
        Sync::withNextLine);
}

QCoro::Task<bool> OperationRecovery::setItemState(QUuid operation, QUrl source, RecoverableItemState state)
{
    // Changes the state and nothing else, so a failed item keeps the destination, trash and
    // sidecar paths recorded for it.
    return updateItem(
        operation, source, [state](RecoverableOperationItem &item) { item.state = state; }, Sync::withNextLine);
}

QCoro::Task<bool> OperationRecovery::markPendingItemsSkipped(QUuid operation, QList<QUrl> sources)
{
    if (!m_activeOperation || m_activeOperation->id != operation || !m_writer)
        co_return false;
    // Works on a copy so that memory stays as it was if the batch is not written. The copy also
    // catches duplicates: a source listed twice is already skipped the second time and adds no
    // second line.
    FileOperationJournal changed = *m_activeOperation;
    QList<JournalUpdate> updates;
    for (const QUrl &source : sources) {
        const std::optional<int> index = activeIndex(operation, source);
        // Unknown sources and items that have already started are passed over, where markItems
        // would reject a batch for an unknown source. If one of three sources is pending, one line
        // is written; if none is, the call succeeds without writing.
        if (!index || changed.items[*index].state != RecoverableItemState::pending)
            continue;
        changed.items[*index].state = RecoverableItemState::skipped;
        updates.append(JournalUpdate::of(*index, changed.items[*index]));
    }
    if (updates.isEmpty())
        co_return true;
    const auto writer = m_writer;
    auto work = QtConcurrent::run([writer, updates] { return writer->appendBatch(updates, Sync::withNextLine); });
    const bool written = co_await work;
    if (written && m_activeOperation && m_activeOperation->id == operation) {
        // Sets the state alone instead of storing the copy, so changes made to other items during
        // the wait are not undone.
        for (const JournalUpdate &update : updates)
            m_activeOperation->items[update.index].state = RecoverableItemState::skipped;
    }
    co_return written;
}

QCoro::Task<bool> OperationRecovery::markItems(QUuid operation, QList<ItemMark> marks)
{
    if (!m_activeOperation || m_activeOperation->id != operation || !m_writer)
        co_return false;
    if (marks.isEmpty())
        co_return true;
    // Only the marked items are copied, and on the pool, with their lines: a batch of a large
    // operation must not copy them all or hold the GUI thread with them.
    const auto writer = m_writer;
    // The captured lists share their data with the members until one side changes, so taking them
    // here is cheap. The lambda is mutable because it gives up its share of the items before it
    // returns.
    auto work = QtConcurrent::run(
        [writer, marks, items = m_activeOperation->items, indexByPath = m_activeIndexByPath]() mutable {
            bool announces = false;
            std::optional<ChangedItems> changed = markedItems(marks, items, indexByPath, announces);
            // Released here, before the journal in memory changes: held longer, it would be copied.
            items = {};
            if (!changed)
                return changed;
            QList<JournalUpdate> updates;
            updates.reserve(changed->size());
            for (const auto &[index, item] : std::as_const(*changed))
                updates.append(JournalUpdate::of(index, item));
            // One item in progress is enough to sync the whole batch: 300 completed marks and one
            // in progress cost a single sync, 301 completed ones none. If the write fails, no
            // items are returned and memory stays unchanged.
            if (!writer->appendBatch(updates, announces ? Sync::now : Sync::withNextLine))
                return std::optional<ChangedItems>();
            return changed;
        });
    std::optional<ChangedItems> changed = co_await work;
    if (!changed)
        co_return false;
    if (m_activeOperation && m_activeOperation->id == operation) {
        // Runs in the order of the marks, as the lines were written, so for an item marked twice
        // memory and file agree on the last record.
        for (auto &[index, item] : *changed)
            m_activeOperation->items[index] = std::move(item);
    }
    co_return true;
}

QCoro::Task<bool> OperationRecovery::finishOperation(QUuid operation, QList<ItemMark> lastMarks)
{
    if (!m_activeOperation || m_activeOperation->id != operation || !m_writer)
        co_return false;
    // Lines that finish the operation would be deleted with the journal at once: they are not
    // written. Recovery treats an item in progress as it treats a completed one.
    bool finishedByLastMarks = false;
    if (!lastMarks.isEmpty()) {
        // Looks ahead without writing. If the last two open items are both marked completed, the
        // answer is true and the journal can go at once; if one of them stays pending, the marks
        // must reach the file, because it will be kept.
        auto check = QtConcurrent::run(finishCheck(lastMarks, m_activeOperation->items, m_activeIndexByPath));
        finishedByLastMarks = co_await check;
        // The result is not used: marks that could not be written leave the items in memory as
        // they were, and those are what the test for unfinished items reads.
        if (!finishedByLastMarks)
            co_await markItems(operation, std::move(lastMarks));
        if (!m_activeOperation || m_activeOperation->id != operation || !m_writer)
            co_return false;
    }
    const FileOperationJournal journal = *m_activeOperation;
    const auto writer = m_writer;
    // Cleared before the file is closed or deleted, so an update that arrives during the wait is
    // refused. The local copies of the journal and the writer carry on.
    clearActive();
    if (!finishedByLastMarks && journal.hasUnfinishedItems()) {
        auto work = QtConcurrent::run([writer] { writer->close(); });
        co_await work;
        // Set before the prompt is shown, since the prompt has no content without a pending
        // operation.
        setPendingOperation(journal);
        setShowOperationRecoveryPrompt(true);
        co_return false;
    }
    auto work = QtConcurrent::run([writer] { writer->removeFile(); });
    co_await work;
    co_return true;
}

void OperationRecovery::clearActive()
{
    // These belong together: activeIndex needs the operation, its index and the writer to describe
    // the same journal.
    m_activeOperation.reset();
    m_activeIndexByPath.clear();
    m_writer.reset();
}

void OperationRecovery::setPendingOperation(std::optional<FileOperationJournal> journal)
{
    // Compares whole journals, items included, and must do so before the move below. The signal
    // follows the assignment, so its receivers already see the new value.
    const bool changed = journal != m_pendingOperation;
    m_pendingOperation = std::move(journal);
    if (changed)
        Q_EMIT pendingOperationChanged();
}

void OperationRecovery::setShowOperationRecoveryPrompt(bool show)
{
    if (show == m_showPrompt)
        return;
    m_showPrompt = show;
    Q_EMIT showOperationRecoveryPromptChanged();
}

void OperationRecovery::setRecovering(bool recovering)
{
    if (recovering == m_isRecovering)
        return;
    m_isRecovering = recovering;
    Q_EMIT isRecoveringOperationChanged();
}

QString OperationRecovery::operationRecoveryMessage() const
{
    if (!m_pendingOperation)
        return {};
    QString kind;
    switch (m_pendingOperation->kind) {
    case RecoverableOperationKind::copy:
        kind = tr("copy");
        break;
    case RecoverableOperationKind::move:
        kind = tr("move");
        break;
    case RecoverableOperationKind::trash:
        kind = tr("delete");
        break;
    }
    // tr fills in the count and picks the plural form first, then arg replaces %1. Three copied
    // items give "A copy operation involving 3 item(s)" where no translation is loaded.
    return tr("A %1 operation involving %n item(s) did not finish. Corvalent can roll it back to the previous safe "
              "state.",
        nullptr, int(m_pendingOperation->items.size()))
        .arg(kind);
}

std::optional<OperationRecoveryPrompt> OperationRecovery::operationRecoveryPrompt() const
{
    if (!m_showPrompt || !m_pendingOperation)
        return std::nullopt;
    return OperationRecoveryPrompt { tr("Interrupted File Operation"), operationRecoveryMessage(),
        tr("Restore Previous State"), tr("Keep Current Files") };
}

void OperationRecovery::refreshOperationRecoveryPrompt()
{
    // The operation being restored is not offered again while its rollback runs.
    setShowOperationRecoveryPrompt(m_pendingOperation.has_value() && !m_isRecovering);
}

QCoro::Task<std::optional<RecoveryResult>> OperationRecovery::recoverInterruptedOperation()
{
    // A rollback runs one at a time and not beside another operation that reports progress. Both
    // tests come before any state changes, so a refused call leaves the pending operation and the
    // prompt untouched.
    if (!m_pendingOperation || m_isRecovering)
        co_return std::nullopt;
    if (m_progress.isRunning()) {
        Q_EMIT errorForActivePane(tr("Wait for the current file operation to finish."));
        co_return std::nullopt;
    }
    setShowOperationRecoveryPrompt(false);
    // Set before the first wait: from here on beginOperation and a second recovery are refused
    // until the rollback has returned.
    setRecovering(true);
    const FileOperationJournal journal = *m_pendingOperation;
    const ProgressHandle progress
        = m_progress.begin(tr("Recovering interrupted file operation…"), int(journal.items.size()), std::nullopt);
    auto work = QtConcurrent::run([journal] { return OperationRollback::rollBack(journal); });
    const RecoveryResult result = co_await work;
    setRecovering(false);
    const bool clean = result.errors.isEmpty();
    // Only a rollback without errors drops the journal. Otherwise the pending operation and its
    // file stay, so new operations remain blocked and the recovery can be tried again or
    // discarded, also after a restart.
    if (clean) {
        setPendingOperation(std::nullopt);
        removeJournalFiles();
    }
    // Sent even after errors, because some items may have been put back before others failed.
    Q_EMIT panesNeedReload();
    // The success count joins both kinds of result: three restored items and one removed partial
    // copy are reported as four.
    m_progress.finish(progress, clean ? tr("Previous file state restored") : tr("Recovery completed with warnings"),
        result.restoredCount + result.removedPartialCount, int(result.errors.size()));
    if (!clean)
        Q_EMIT errorForActivePane(result.errors.join(QLatin1Char('\n')));
    co_return result;
}

void OperationRecovery::discardInterruptedOperation()
{
    // The current files stay; what the operation made that is no file of the user's goes, off the
    // GUI thread (a sidecar may be a large tree).
    if (m_pendingOperation) {
        // The journal is copied into the task because the pending operation is cleared right
        // after. beginOperation waits for this future before it creates a new journal.
        m_tidying = QtConcurrent::run(
            &detachedWorkPool(), [journal = *m_pendingOperation] { OperationRollback::removeLeftovers(journal); });
    }
    setPendingOperation(std::nullopt);
    setShowOperationRecoveryPrompt(false);
    removeJournalFiles();
}

void OperationRecovery::removeJournalFiles()
{
    // Both forms must go: if an older document stayed behind, the next load would find no line
    // file and offer that one instead. The folder is synced only after an actual removal, so that
    // a power loss does not bring the journal back.
    for (const QString &path : { m_journalPath, m_legacyJournalPath }) {
        if (QFile::remove(path))
            NoReplaceMove::syncParentFolder(path);
    }
}

#include "moc_OperationRecovery.cpp"
