/*
 * Judges one planned rename; an unchanged name is tested first, so it never adds an error line.
 */
#include "operations/BatchRename.h"

#include "platform/PathNames.h"

bool admitsRename(const QString &currentName, const QString &newName, QStringList &errorLines)
{
    if (newName == currentName)
        return false;
    if (!PathNames::isSingleComponent(newName)) {
        errorLines << currentName + QStringLiteral(": invalid file name");
        return false;
    }
    return true;
}
