#pragma once

#include <QList>
#include <QString>
#include <QUrl>

struct FileItem;

// Texts shared by the pane's prompts and by the Trash job's progress reports.
namespace PromptTexts {

// What the list's extra line counts when there are more than six targets.
enum class MoreKind { items, apps };

// One "• name" line for each of the first six items; with more, a last line counting the rest
// ("• 3 more item(s)"). Lines are joined with "\n".
QString bulletList(const QList<FileItem> &items, MoreKind kind);

// A folder as prompts name it: its last path component, or its whole path when that is empty.
QString folderDisplayName(const QUrl &folder);

} // namespace PromptTexts

// The error line of an item whose copy is complete while its source could not be removed after it
// (a move across file systems, a Trash by copy): both stay, and the next start's recovery takes the
// item up. `name` is shown as it is, `copy` is the copy's local path, `reason` the removal's failure.
// A source `partly` removed is named with where the rest of it stays: the copy is then the only
// whole version, which the user must not take for a leftover.
QString sourceNotRemovedLine(
    const QString &name, const QString &copy, const QString &source, const QString &reason, bool partly);
QString trashedSourceNotRemovedLine(
    const QString &name, const QString &copy, const QString &source, const QString &reason, bool partly);

// The Trash job's progress text ("Moving 3 item(s) to Trash…", "Uninstalling 2 apps…").
QString trashProgressMessage(qint64 count, bool uninstalling);
// The Trash job's completion text ("Moved 1 item to Trash", "Uninstalled 2 apps (moved to Trash)").
QString trashCompletionMessage(qint64 count, bool uninstalling);
