/*
 * Turns the two status letters of a changed path into yes/no answers, a translated label and a
 * symbol name, and names a repository operation in progress. The label and the symbol are chosen
 * by separate rule chains over the same letters, so a new status needs a place in both.
 */
#include "git/GitFileChange.h"

#include <QCoreApplication>

bool GitFileChange::isUntracked() const
{
    return indexStatus == QChar(u'?') && workTreeStatus == QChar(u'?');
}

bool GitFileChange::isStaged() const
{
    return !isUntracked() && indexStatus != QChar(u' ');
}

bool GitFileChange::hasLetter(char16_t letter) const
{
    return indexStatus == QChar(letter) || workTreeStatus == QChar(letter);
}

bool GitFileChange::isConflicted() const
{
    return hasLetter(u'U');
}

// Both tables are read top to bottom; the first rule that matches decides.
QString GitFileChange::statusLabel() const
{
    // Must come first: "UD" also holds a D and would otherwise read as deleted.
    if (hasLetter(u'U'))
        return QCoreApplication::translate("GitFileChange", "Conflict");
    if (hasLetter(u'D'))
        return QCoreApplication::translate("GitFileChange", "Deleted");
    if (hasLetter(u'R'))
        return QCoreApplication::translate("GitFileChange", "Renamed");
    if (hasLetter(u'C'))
        return QCoreApplication::translate("GitFileChange", "Copied");
    // Ahead of the M rule, so a new file edited after staging, "AM", stays "Added".
    if (hasLetter(u'A'))
        return QCoreApplication::translate("GitFileChange", "Added");
    if (isUntracked())
        return QCoreApplication::translate("GitFileChange", "Untracked");
    if (hasLetter(u'M'))
        return QCoreApplication::translate("GitFileChange", "Modified");
    return QCoreApplication::translate("GitFileChange", "Changed");
}

QString GitFileChange::symbolName() const
{
    if (hasLetter(u'U'))
        return QStringLiteral("exclamationmark.triangle.fill");
    if (hasLetter(u'D'))
        return QStringLiteral("trash.fill");
    if (hasLetter(u'R') || hasLetter(u'C'))
        return QStringLiteral("arrow.triangle.2.circlepath");
    if (hasLetter(u'A') || isUntracked())
        return QStringLiteral("plus.circle.fill");
    // Takes M and any letter not matched above, such as T.
    return QStringLiteral("pencil.circle.fill");
}

QString gitRepositoryOperationTitle(GitRepositoryOperation operation)
{
    switch (operation) {
    case GitRepositoryOperation::merge:
        return QCoreApplication::translate("GitRepositoryOperation", "Merge in progress");
    case GitRepositoryOperation::rebase:
        return QCoreApplication::translate("GitRepositoryOperation", "Rebase in progress");
    case GitRepositoryOperation::cherryPick:
        return QCoreApplication::translate("GitRepositoryOperation", "Cherry-pick in progress");
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}
