/*
 * Asks for the destination of a move in a folder dialog over the active window and hands the
 * caller the chosen folder as a URL.
 */
#include "commands/FolderChooser.h"

#include "views/common/FileChooser.h"

#include <QApplication>
#include <QDir>

namespace {

struct FolderChooserText {
    Q_DECLARE_TR_FUNCTIONS(FolderChooser)
};

} // namespace

namespace FolderDialog {

// A start that isn't a local file URL, such as an sftp: one, opens the dialog in the home folder.
void choose(const QUrl &start, std::function<void(const QUrl &)> chosen)
{
    FileChooser::open(QApplication::activeWindow(),
        { .pick = FileChooser::Pick::folder,
            .title = FolderChooserText::tr("Choose the destination folder to move the items"),
            .acceptLabel = FolderChooserText::tr("Move Here"),
            .start = start.isLocalFile() ? start.toLocalFile() : QDir::homePath() },
        [chosen = std::move(chosen)](const FileChooser::Choice &choice) { chosen(choice.url()); });
}

} // namespace FolderDialog
