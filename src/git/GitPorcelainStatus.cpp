#include "git/GitPorcelainStatus.h"

#include "git/GitChangeOrder.h"
#include "git/GitFileChange.h"

QList<GitFileChange> parsePorcelainStatus(const QString &output)
{
    const QStringList records = output.split(QChar(u'\0'), Qt::SkipEmptyParts);
    QList<GitFileChange> changes;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString &record = records[i];
        if (record.size() < 3 || record[2] != QChar(u' '))
            continue;
        GitFileChange change;
        change.indexStatus = record[0];
        change.workTreeStatus = record[1];
        change.path = record.mid(3);
        if ((change.hasLetter(u'R') || change.hasLetter(u'C')) && i + 1 < records.size())
            change.originalPath = records[++i];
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
