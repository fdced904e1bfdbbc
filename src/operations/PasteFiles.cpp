#include "operations/PasteFiles.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"

namespace {

const QString pasteFolderName = QStringLiteral("Corvalent-Paste");

} // namespace

QString pastedImageName(const QDateTime &now)
{
    // QDateTime::toString with a pattern always uses the C locale: the name never depends on the
    // interface language.
    return QStringLiteral("Pasted Image ") + now.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"))
        + QStringLiteral(".png");
}

QString downloadFileName(const QString &name, const QString &fallback)
{
    const QString trimmed = name.trimmed();
    if (!PathNames::isSingleComponent(trimmed))
        return fallback;
    return NativeNames::cutToBytes(trimmed, NativeNames::maximumNameBytes);
}

QString makeTemporaryPasteFolder()
{
    return AppPaths::makeRequestFolder(AppPaths::namedTempFolder(pasteFolderName));
}

void removeTemporaryPasteFolder(const QUrl &file)
{
    const QString folder = PathNames::parent(file.toLocalFile());
    // Only ever a request folder of ours: never a folder the file was moved or pasted into.
    if (PathNames::parent(folder) != AppPaths::privateTempBaseLocation() + QLatin1Char('/') + pasteFolderName)
        return;
    try {
        NoReplaceMove::removeTree(folder);
    } catch (const AppError &) {
    }
}
