#include "operations/BatchRename.h"

#include "operations/FallibleStep.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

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

RenameRecord::RenameRecord(const QList<RenamePair> &moved)
{
    for (const RenamePair &pair : moved)
        pairs << Pair { pair, true };
}

namespace {

// Moves `from` to `to`; false with a line naming the item when it could not.
bool moveBack(const QUrl &from, const QUrl &to, QStringList &lines)
{
    try {
        NoReplaceMove::move(from.toLocalFile(), to.toLocalFile());
        return true;
    } catch (const AppError &error) {
        lines << NativeNames::displayed(PathNames::lastComponent(from.toLocalFile())) + QStringLiteral(": ")
                + error.message();
        return false;
    }
}

} // namespace

QStringList RenameRecord::undo()
{
    QStringList lines;
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        if (pair->renamed && moveBack(pair->names.destination, pair->names.source, lines))
            pair->renamed = false;
    }
    return lines;
}

QStringList RenameRecord::redo()
{
    QStringList lines;
    for (Pair &pair : pairs) {
        if (!pair.renamed && moveBack(pair.names.source, pair.names.destination, lines))
            pair.renamed = true;
    }
    return lines;
}

UndoAction renameUndoAction(
    std::shared_ptr<RenameRecord> record, bool undo, std::function<void(const QString &)> report)
{
    if (undo)
        return fallibleStep([record] { return record->undo(); },
            QCoreApplication::translate("BatchRename", "Undo could not rename all items back:\n"), std::move(report));
    return fallibleStep([record] { return record->redo(); },
        QCoreApplication::translate("BatchRename", "Redo could not rename all items:\n"), std::move(report));
}
