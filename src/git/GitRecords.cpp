/*
 * Turns the text git prints for branches, history and stashes into records. An output is first cut
 * into pieces, at line feeds for branches and at the record separator for the other two, and each
 * piece is then split into its fields. A piece that yields no record is skipped and does not fail
 * the list. The pieces are views into the output, so text is copied only once a field is stored.
 */
#include "git/GitRecords.h"

namespace {

// The pieces between record separators, each without the line feed git writes between records;
// empty pieces dropped.
QList<QStringView> gitRecords(const QString &output)
{
    QList<QStringView> records;
    for (QStringView piece : QStringView(output).split(QChar(gitRecordSeparator), Qt::SkipEmptyParts)) {
        // With "a", separator, line feed, "b", separator, line feed, the last piece is a lone line
        // feed: it becomes empty here and is dropped below.
        if (piece.startsWith(QChar(u'\n')))
            piece = piece.mid(1);
        if (!piece.isEmpty())
            records.append(piece);
    }
    return records;
}

} // namespace

std::optional<GitBranch> parseBranchLine(QStringView line)
{
    const QList<QStringView> fields = line.split(QChar(gitUnitSeparator));
    // A split keeps empty parts and so gives at least one field, even for the empty line after the
    // last line feed, which ends here.
    if (fields.first().isEmpty())
        return std::nullopt;
    GitBranch branch;
    branch.name = fields[0].toString();
    branch.isCurrent = fields.size() > 1 && fields[1] == QLatin1String("*");
    if (fields.size() > 2 && !fields[2].isEmpty())
        branch.upstream = fields[2].toString();
    return branch;
}

std::optional<GitCommit> parseCommitRecord(QStringView record)
{
    const QList<QStringView> fields = record.split(QChar(gitUnitSeparator));
    if (fields.size() < 5)
        return std::nullopt;
    GitCommit commit { fields[0].toString(), fields[1].toString(), fields[2].toString(), std::nullopt,
        fields[4].toString() };
    // A text ending in "+02:00" or "Z" is read with that offset; without one it comes back as
    // local time and the commit keeps no date.
    const QDateTime date = QDateTime::fromString(fields[3].toString(), Qt::ISODate);
    // A date without an offset is no instant; git's strict form always carries one.
    if (date.isValid() && date.timeSpec() != Qt::LocalTime)
        commit.date = date;
    return commit;
}

QList<GitBranch> parseBranchList(const QString &output)
{
    QList<GitBranch> branches;
    for (QStringView line : QStringView(output).split(QChar(u'\n'))) {
        // Left in place, the carriage return would stick to the last field, and "*" would no
        // longer match.
        if (line.endsWith(QChar(u'\r')))
            line.chop(1);
        if (auto branch = parseBranchLine(line))
            branches.append(std::move(*branch));
    }
    return branches;
}

QList<GitCommit> parseHistory(const QString &output)
{
    QList<GitCommit> commits;
    for (QStringView record : gitRecords(output)) {
        if (auto commit = parseCommitRecord(record))
            commits.append(std::move(*commit));
    }
    return commits;
}

QList<GitStash> parseStashList(const QString &output)
{
    QList<GitStash> stashes;
    for (QStringView record : gitRecords(output)) {
        // The subject is the rest: a stash message may hold the separator itself.
        const QList<QStringView> fields = record.split(QChar(gitUnitSeparator));
        if (fields.size() < 3)
            continue;
        // The 2 counts the separators passed: "stash@{0}" and a hash of 40 digits put the subject
        // at 9 + 40 + 2 = 51.
        const qsizetype subjectStart = fields[0].size() + fields[1].size() + 2;
        stashes.append({ fields[0].toString(), fields[1].toString(), record.mid(subjectStart).toString() });
    }
    return stashes;
}
