#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The records of the operation journal and their line format. A journal file
// ("operation-journal.jsonl") is a header line, then one update line per recorded step; each line
// is one compact JSON object with its keys in declaration order, optional keys omitted (never
// null). The older single-document form ("operation-journal.json") is only read.

enum class RecoverableOperationKind { copy, move, trash };
enum class RecoverableItemState { pending, inProgress, completed, failed, skipped };

QString kindText(RecoverableOperationKind kind);
QString stateText(RecoverableItemState state);

struct RecoverableOperationItem {
    QUuid id;
    QString sourcePath;
    std::optional<QString> destinationPath;
    bool replacingExistingDestination = false;
    std::optional<QString> replacedTrashPath;
    std::optional<QString> trashPath;
    RecoverableItemState state = RecoverableItemState::pending;
    // A move across file systems: the copy at the destination is complete and synced, and the
    // source is being removed. Rollback then keeps the copy instead of trashing it.
    bool copyCompleted = false;
    // The hidden sidecar a copy is made in before it takes its name; whatever a crash left there
    // is partial and removed by rollback.
    std::optional<QString> sidecarPath;

    // A new item for `path`: its own id, nothing recorded yet.
    static RecoverableOperationItem pending(const QString &path);

    static bool isUnfinished(RecoverableItemState state)
    {
        return state == RecoverableItemState::pending || state == RecoverableItemState::inProgress;
    }
    bool isUnfinished() const { return isUnfinished(state); }
    bool operator==(const RecoverableOperationItem &) const = default;
};

struct FileOperationJournal {
    int version = 2;
    QUuid id;
    RecoverableOperationKind kind = RecoverableOperationKind::copy;
    QDateTime startedAt;
    QList<RecoverableOperationItem> items;

    bool hasUnfinishedItems() const;
    bool operator==(const FileOperationJournal &) const = default;
};

struct JournalHeader {
    int version = 2;
    QUuid id;
    RecoverableOperationKind kind = RecoverableOperationKind::copy;
    QDateTime startedAt;
    QStringList sourcePaths;
};

// The full current record of one item (not a difference): the last line for an index wins.
struct JournalUpdate {
    int index = 0;
    std::optional<QString> destinationPath;
    bool replacingExistingDestination = false;
    std::optional<QString> replacedTrashPath;
    std::optional<QString> trashPath;
    RecoverableItemState state = RecoverableItemState::pending;
    bool copyCompleted = false;
    std::optional<QString> sidecarPath;

    static JournalUpdate of(int index, const RecoverableOperationItem &item);
};

namespace OperationJournalFormat {

// One line each, without the line feed.
QByteArray encode(const JournalHeader &header);
QByteArray encode(const JournalUpdate &update);

// The journal described by the bytes of a line file: none when it is empty, its header is broken
// or of another version. Update lines that do not decode or name no item are skipped (a line cut
// short by a crash among them).
std::optional<FileOperationJournal> decodeLines(const QByteArray &bytes);

// The older single-document journal; none when it does not decode.
std::optional<FileOperationJournal> decodeDocument(const QByteArray &bytes);

// UUID text as stored: upper case, no braces.
QString uuidText(const QUuid &id);

} // namespace OperationJournalFormat
