#include "git/GitFileChange.h"

#include "core/Palette.h"

#include <QColor>
#include <QCoreApplication>

namespace {

bool either(const GitFileChange &change, char16_t letter)
{
    return change.indexStatus == QChar(letter) || change.workTreeStatus == QChar(letter);
}

} // namespace

bool GitFileChange::isUntracked() const
{
    return indexStatus == QChar(u'?') && workTreeStatus == QChar(u'?');
}

bool GitFileChange::isStaged() const
{
    return !isUntracked() && indexStatus != QChar(u' ');
}

bool GitFileChange::isConflicted() const
{
    return either(*this, u'U');
}

// The three tables below are read top to bottom; the first rule that matches decides. Colour tests
// "added" before "renamed", the label and symbol the other way round.
QString GitFileChange::statusLabel() const
{
    if (either(*this, u'U'))
        return QCoreApplication::translate("GitFileChange", "Conflict");
    if (either(*this, u'D'))
        return QCoreApplication::translate("GitFileChange", "Deleted");
    if (either(*this, u'R'))
        return QCoreApplication::translate("GitFileChange", "Renamed");
    if (either(*this, u'C'))
        return QCoreApplication::translate("GitFileChange", "Copied");
    if (either(*this, u'A'))
        return QCoreApplication::translate("GitFileChange", "Added");
    if (isUntracked())
        return QCoreApplication::translate("GitFileChange", "Untracked");
    if (either(*this, u'M'))
        return QCoreApplication::translate("GitFileChange", "Modified");
    return QCoreApplication::translate("GitFileChange", "Changed");
}

QString GitFileChange::symbolName() const
{
    if (either(*this, u'U'))
        return QStringLiteral("exclamationmark.triangle.fill");
    if (either(*this, u'D'))
        return QStringLiteral("trash.fill");
    if (either(*this, u'R') || either(*this, u'C'))
        return QStringLiteral("arrow.triangle.2.circlepath");
    if (either(*this, u'A') || isUntracked())
        return QStringLiteral("plus.circle.fill");
    return QStringLiteral("pencil.circle.fill");
}

const QColor &GitFileChange::statusColor() const
{
    if (either(*this, u'U') || either(*this, u'D'))
        return paletteRed();
    if (either(*this, u'A') || isUntracked())
        return paletteGreen();
    if (either(*this, u'R') || either(*this, u'C'))
        return paletteCyan();
    return paletteOrange();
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
    return {};
}
