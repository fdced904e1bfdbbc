#include "git/GitPorcelainStatus.h"

#include "git/GitChangeOrder.h"
#include "git/GitFileChange.h"
#include "platform/NativeNames.h"
#include "platform/ParallelWork.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <utility>

namespace {

// Entries per part while git writes, and at its end, where smaller parts spread the last records
// over more threads: keying a part costs about a microsecond a path.
constexpr qsizetype wholePartEntries = 1024;
constexpr qsizetype lastPartEntries = 256;

bool isChangeRecord(QByteArrayView record)
{
    return record.size() >= 3 && record[2] == ' ';
}

bool isRenameOrCopy(QByteArrayView record)
{
    const auto renamesOrCopies = [](char letter) { return letter == 'R' || letter == 'C'; };
    return renamesOrCopies(record[0]) || renamesOrCopies(record[1]);
}

// Calls `take` with each record of `bytes` ended by a NUL, from `from`, skipping empty ones; the
// position after the last.
template<typename Take> qsizetype forEachRecord(QByteArrayView bytes, qsizetype from, Take take)
{
    while (from < bytes.size()) {
        const auto *nul = static_cast<const char *>(std::memchr(bytes.data() + from, 0, size_t(bytes.size() - from)));
        if (!nul)
            break;
        const qsizetype end = nul - bytes.data();
        if (end > from)
            take(bytes.sliced(from, end - from));
        from = end + 1;
    }
    return from;
}

// The changes of whole entries, each record ended by a NUL.
QList<GitFileChange> changesIn(QByteArrayView entries)
{
    QList<GitFileChange> changes;
    bool awaitsOriginalPath = false;
    forEachRecord(entries, 0, [&](QByteArrayView record) {
        if (std::exchange(awaitsOriginalPath, false)) {
            changes.last().originalPath = NativeNames::decode(record);
            return;
        }
        if (!isChangeRecord(record))
            return;
        GitFileChange change;
        change.indexStatus = QChar::fromLatin1(record[0]);
        change.workTreeStatus = QChar::fromLatin1(record[1]);
        change.path = NativeNames::decode(record.sliced(3));
        awaitsOriginalPath = isRenameOrCopy(record);
        changes.append(std::move(change));
    });
    return changes;
}

} // namespace

QList<GitFileChange> parsePorcelainStatus(QByteArrayView output)
{
    GitPorcelainReader reader;
    reader.read(output);
    return reader.finish();
}

// The bytes are the part's own: the reader's buffer moves on meanwhile.
struct GitPorcelainReader::Part {
    QByteArray entries;
    std::optional<GitOrderedChanges> ordered;
};

GitPorcelainReader::GitPorcelainReader(FirstRecord first)
    : m_mayBeBranchHeader(first == FirstRecord::mayBeBranchHeader)
{
}

GitPorcelainReader::~GitPorcelainReader()
{
    for (QFuture<void> &running : m_running)
        running.waitForFinished();
}

void GitPorcelainReader::read(QByteArrayView piece)
{
    m_pending += piece;
    findEntries(wholePartEntries);
}

// Walks the records of m_pending not yet seen and starts a part at every `partEntries` whole
// entries. Finds record ends only: a part never separates a rename from its original path.
void GitPorcelainReader::findEntries(qsizetype partEntries)
{
    qsizetype headerEnd = 0;
    std::vector<qsizetype> partEnds;
    m_scanned = forEachRecord(m_pending, m_scanned, [&](QByteArrayView record) {
        const qsizetype recordEnd = record.data() - m_pending.constData() + record.size() + 1;
        if (std::exchange(m_firstRecord, false) && m_mayBeBranchHeader) {
            m_branchHeader = GitBranchHeader::parse(QString::fromUtf8(record));
            if (m_branchHeader) {
                headerEnd = recordEnd;
                return;
            }
        }
        if (!std::exchange(m_awaitsOriginalPath, false))
            m_awaitsOriginalPath = isChangeRecord(record) && isRenameOrCopy(record);
        if (!m_awaitsOriginalPath && ++m_entries == partEntries) {
            partEnds.push_back(recordEnd);
            m_entries = 0;
        }
    });
    qsizetype taken = headerEnd;
    for (const qsizetype end : partEnds) {
        startPart(QByteArray(m_pending.constData() + taken, end - taken));
        taken = end;
    }
    m_pending.remove(0, taken);
    m_scanned -= taken;
}

void GitPorcelainReader::startPart(QByteArray entries)
{
    auto part = std::make_unique<Part>();
    part->entries = std::move(entries);
    m_running.push_back(QtConcurrent::run(&parallelWorkPool(), [part = part.get()] {
        part->ordered.emplace(changesIn(part->entries));
        part->entries = {};
    }));
    m_parts.push_back(std::move(part));
}

QList<GitFileChange> GitPorcelainReader::finish()
{
    if (!m_pending.isEmpty() && !m_pending.endsWith('\0'))
        m_pending += '\0';
    // The rest again, in smaller parts; a rename last in the output has no original path.
    m_scanned = 0;
    m_entries = 0;
    m_awaitsOriginalPath = false;
    findEntries(lastPartEntries);
    if (!m_pending.isEmpty())
        startPart(std::exchange(m_pending, {}));
    // A part not yet begun runs on this thread.
    for (QFuture<void> &running : m_running)
        running.waitForFinished();
    m_running.clear();
    std::vector<GitOrderedChanges *> ordered;
    ordered.reserve(m_parts.size());
    for (const std::unique_ptr<Part> &part : m_parts)
        ordered.push_back(&*part->ordered);
    QList<GitFileChange> changes = mergeOrderedChanges(std::move(ordered));
    m_parts.clear();
    return changes;
}

std::optional<GitBranchHeader> GitBranchHeader::parse(const QString &record)
{
    if (!record.startsWith(QLatin1String("## ")))
        return std::nullopt;
    // Porcelain output keeps these texts in English whatever the user's language.
    static const QLatin1String unbornPrefix("No commits yet on ");
    QStringView text = QStringView(record).mid(3);
    GitBranchHeader header;
    if (text == QLatin1String("HEAD (no branch)")) {
        header.head = Head::detached;
        return header;
    }
    if (text.startsWith(unbornPrefix)) {
        header.head = Head::unborn;
        text = text.mid(unbornPrefix.size());
    }
    // Branch names hold no "..", no blank and no "[", so the upstream and counts split off safely.
    const qsizetype dots = text.indexOf(QLatin1String("..."));
    header.branch = (dots < 0 ? text : text.left(dots)).toString();
    if (dots < 0)
        return header;
    const QStringView rest = text.mid(dots + 3);
    const qsizetype bracket = rest.indexOf(QLatin1String(" ["));
    QStringView counts;
    if (bracket >= 0 && rest.endsWith(QLatin1Char(']')))
        counts = rest.mid(bracket + 2).chopped(1);
    if (counts == QLatin1String("gone"))
        return header;
    header.upstream = (bracket < 0 ? rest : rest.left(bracket)).toString();
    for (const QStringView piece : counts.split(u", ")) {
        if (piece.startsWith(QLatin1String("ahead ")))
            header.aheadCount = piece.mid(6).toInt();
        else if (piece.startsWith(QLatin1String("behind ")))
            header.behindCount = piece.mid(7).toInt();
    }
    return header;
}
