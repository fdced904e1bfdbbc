#include "git/GitPorcelainStatus.h"

#include "git/GitChangeOrder.h"
#include "git/GitFileChange.h"

#include <cstring>
#include <utility>

QList<GitFileChange> parsePorcelainStatus(QByteArrayView output)
{
    GitPorcelainReader reader;
    reader.read(output);
    return reader.finish();
}

GitPorcelainReader::GitPorcelainReader(FirstRecord first)
    : m_mayBeBranchHeader(first == FirstRecord::mayBeBranchHeader)
{
}

void GitPorcelainReader::read(QByteArrayView piece)
{
    qsizetype start = 0;
    while (start < piece.size()) {
        const auto *nul = static_cast<const char *>(std::memchr(piece.data() + start, 0, piece.size() - start));
        if (!nul)
            break;
        const QByteArrayView record = piece.sliced(start, nul - piece.data() - start);
        start = nul - piece.data() + 1;
        if (m_partialRecord.isEmpty()) {
            take(record);
        } else {
            m_partialRecord += record;
            take(m_partialRecord);
            m_partialRecord.resize(0);
        }
    }
    m_partialRecord += piece.sliced(start);
    m_ordering.addWholeChunks(m_changes);
}

QList<GitFileChange> GitPorcelainReader::finish()
{
    if (!m_partialRecord.isEmpty())
        take(m_partialRecord);
    m_partialRecord.clear();
    m_ordering.finish(m_changes);
    return std::move(m_changes);
}

void GitPorcelainReader::take(QByteArrayView record)
{
    if (record.isEmpty())
        return;
    if (std::exchange(m_firstRecord, false) && m_mayBeBranchHeader) {
        m_branchHeader = GitBranchHeader::parse(QString::fromUtf8(record));
        if (m_branchHeader)
            return;
    }
    if (std::exchange(m_awaitsOriginalPath, false)) {
        m_changes.last().originalPath = QString::fromUtf8(record);
        return;
    }
    if (record.size() < 3 || record[2] != ' ')
        return;
    GitFileChange change;
    change.indexStatus = QChar::fromLatin1(record[0]);
    change.workTreeStatus = QChar::fromLatin1(record[1]);
    change.path = QString::fromUtf8(record.sliced(3));
    m_awaitsOriginalPath = change.hasLetter(u'R') || change.hasLetter(u'C');
    m_changes.append(std::move(change));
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
