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
