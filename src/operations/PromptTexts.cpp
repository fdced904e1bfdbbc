/*
 * Builds the translated texts that prompts, error lines and progress reports show. Each function
 * depends on its arguments alone and touches no file system, so callers pass in names, paths and
 * counts they already have.
 */
#include "operations/PromptTexts.h"

#include "core/FileItem.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

namespace {

constexpr qsizetype listedItemLimit = 6;
const QString bullet = QStringLiteral("\u2022 ");

} // namespace

namespace PromptTexts {

// Seven items give six names and a line counting 1 more; exactly six give no extra line, and an
// empty list gives an empty string.
QString bulletList(const QList<FileItem> &items, MoreKind kind)
{
    QStringList lines;
    for (qsizetype index = 0; index < items.size() && index < listedItemLimit; ++index)
        lines.append(bullet + items[index].name);
    if (items.size() > listedItemLimit) {
        const int more = int(items.size() - listedItemLimit);
        // Each wording is a literal in its own translate call because lupdate collects literals
        // only; a text chosen into a variable first would not reach the translators.
        lines.append(bullet
            + (kind == MoreKind::items ? QCoreApplication::translate("PromptTexts", "%n more item(s)", nullptr, more)
                                       : QCoreApplication::translate("PromptTexts", "%n more app(s)", nullptr, more)));
    }
    return lines.join(QLatin1Char('\n'));
}

// Works on the URL's path rather than toLocalFile, which is empty for a URL that is not a local
// file, so remote folders get a name too.
QString folderDisplayName(const QUrl &folder)
{
    const QString path = folder.path();
    const QString last = PathNames::lastComponent(path);
    return last.isEmpty() ? path : last;
}

} // namespace PromptTexts

QString sourceNotRemovedLine(
    const QString &name, const QString &copy, const QString &source, const QString &reason, bool partly)
{
    if (partly) {
        // One arg call with all the strings fills the places in a single pass. Chained calls would
        // search the inserted text again, so a file named "%2" would be overwritten by the next
        // argument.
        return QCoreApplication::translate("PromptTexts",
            "%1: the copy at %2 is complete, but the source was only partly removed; the rest of it stays at %3: %4")
            .arg(name, NativeNames::displayed(copy), NativeNames::displayed(source), reason);
    }
    return QCoreApplication::translate(
        "PromptTexts", "%1: the copy at %2 is complete, but the source could not be removed: %3")
        .arg(name, NativeNames::displayed(copy), reason);
}

QString trashedSourceNotRemovedLine(
    const QString &name, const QString &copy, const QString &source, const QString &reason, bool partly)
{
    if (partly) {
        return QCoreApplication::translate("PromptTexts",
            "%1: the copy in the Trash at %2 is complete, but the source was only partly removed; the rest of it "
            "stays at %3: %4")
            .arg(name, NativeNames::displayed(copy), NativeNames::displayed(source), reason);
    }
    // Neither path appears in this wording, so %2 is the reason here, while in the partly removed
    // case above it is the copy's path.
    return QCoreApplication::translate(
        "PromptTexts", "%1: the copy in the Trash is complete, but the source could not be removed: %2")
        .arg(name, reason);
}

// The count is narrowed to int because translate takes its %n number as one; that number also
// selects the plural form.
QString trashProgressMessage(qint64 count, bool uninstalling)
{
    if (!uninstalling)
        return QCoreApplication::translate("PromptTexts", "Moving %n item(s) to Trash…", nullptr, int(count));
    return QCoreApplication::translate("PromptTexts", "Uninstalling %n apps…", nullptr, int(count));
}

QString trashCompletionMessage(qint64 count, bool uninstalling)
{
    if (uninstalling)
        return QCoreApplication::translate("PromptTexts", "Uninstalled %n apps (moved to Trash)", nullptr, int(count));
    return QCoreApplication::translate("PromptTexts", "Moved %n items to Trash", nullptr, int(count));
}
