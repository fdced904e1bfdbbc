#include "operations/BatchRename.h"

#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"

BatchRenameResult renameLocally(const RenamePlan &plan)
{
    BatchRenameResult result;
    for (const RenamePlanEntry &entry : plan) {
        const QString path = entry.url.toLocalFile();
        // Compared as shown: an entry whose name is not UTF-8 keeps it unless the sheet changed it.
        const QString name = NativeNames::displayed(PathNames::lastComponent(path));
        if (!admitsRename(name, entry.newName, result.errorLines))
            continue;
        const QUrl target
            = uniqueDestinationURL(QUrl::fromLocalFile(PathNames::child(PathNames::parent(path), entry.newName)));
        try {
            NoReplaceMove::move(path, target.toLocalFile());
            result.pairs << RenamePair { entry.url, target };
        } catch (const AppError &error) {
            result.errorLines << name + QStringLiteral(": ") + error.message();
        }
    }
    return result;
}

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

void moveItemIgnoringErrors(const QUrl &from, const QUrl &to)
{
    try {
        NoReplaceMove::move(from.toLocalFile(), to.toLocalFile());
    } catch (const AppError &) {
    }
}

void undoBatchRename(const QList<RenamePair> &pairs)
{
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair)
        moveItemIgnoringErrors(pair->destination, pair->source);
}

void redoBatchRename(const QList<RenamePair> &pairs)
{
    for (const RenamePair &pair : pairs)
        moveItemIgnoringErrors(pair.source, pair.destination);
}
