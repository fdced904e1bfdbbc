/*
 * Moves items one by one into a private folder that is prepared first. Failures become lines in
 * the result instead of exceptions, so movedCount and errorLines together tell how a run went.
 */
#include "operations/Quarantine.h"

#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Never instantiated: it only lends the free functions a tr() with the translation context
// "Quarantine".
struct Quarantine {
    Q_DECLARE_TR_FUNCTIONS(Quarantine)
};

// The folder exists and is ours alone, whatever its mode was before.
std::optional<QString> prepareFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return Quarantine::tr("Could not create Corvalent Quarantine: %1").arg(systemErrorText(errno));
    // mkpath leaves the mode of an existing folder alone and a new one's depends on the umask;
    // chmod sets exactly 0700 in both cases.
    if (::chmod(NativeNames::encode(folder).constData(), 0700) != 0)
        return Quarantine::tr("Could not create Corvalent Quarantine: %1").arg(systemErrorText(errno));
    return std::nullopt;
}

} // namespace

QUrl uniqueQuarantineURL(const QUrl &source, const QString &folder)
{
    return uniqueDestinationURL(
        QUrl::fromLocalFile(PathNames::child(folder, PathNames::lastComponent(source.toLocalFile()))));
}

QuarantineResult moveItemsToQuarantine(const QList<QUrl> &sources, const QString &folder)
{
    QuarantineResult result;
    // Without the folder no item is tried: the result holds this one line and a count of 0.
    if (const std::optional<QString> failure = prepareFolder(folder)) {
        result.errorLines.append(*failure);
        return result;
    }
    for (const QUrl &source : sources) {
        const QString path = source.toLocalFile();
        try {
            // The free name is looked up right before each move, so it takes account of the items
            // moved earlier in this run: two sources named "a.txt" end up as "a.txt" and "a
            // 2.txt".
            NoReplaceMove::move(path, uniqueQuarantineURL(source, folder).toLocalFile());
            ++result.movedCount;
        } catch (const AppError &error) {
            result.errorLines.append(PathNames::lastComponent(path) + QStringLiteral(": ") + error.message());
        }
    }
    return result;
}
