#include "git/GitPorcelainStatus.h"

#include "git/GitChangeOrder.h"
#include "git/GitFileChange.h"

#include <algorithm>
#include <cstring>

namespace {

// The next record that is not empty from `start` on, up to its NUL or the end; `start` moves past
// it. False when none is left.
bool nextPorcelainRecord(QByteArrayView output, qsizetype &start, QByteArrayView &record)
{
    while (start < output.size()) {
        const auto *nul = static_cast<const char *>(std::memchr(output.data() + start, 0, output.size() - start));
        const qsizetype end = nul ? nul - output.data() : output.size();
        record = output.sliced(start, end - start);
        start = end + 1;
        if (!record.isEmpty())
            return true;
    }
    return false;
}

} // namespace

QList<GitFileChange> parsePorcelainStatus(QByteArrayView output)
{
    QList<GitFileChange> changes;
    changes.reserve(std::count(output.begin(), output.end(), '\0'));
    qsizetype start = 0;
    QByteArrayView record;
    while (nextPorcelainRecord(output, start, record)) {
        if (record.size() < 3 || record[2] != ' ')
            continue;
        GitFileChange change;
        change.indexStatus = QChar::fromLatin1(record[0]);
        change.workTreeStatus = QChar::fromLatin1(record[1]);
        change.path = QString::fromUtf8(record.sliced(3));
        QByteArrayView original;
        if ((change.hasLetter(u'R') || change.hasLetter(u'C')) && nextPorcelainRecord(output, start, original))
            change.originalPath = QString::fromUtf8(original);
        changes.append(std::move(change));
    }
    sortGitChangesByPath(changes);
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
