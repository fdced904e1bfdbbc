/*
 * Lets the user pick where a download goes: each entry point fills in a file chooser request with
 * its own pick mode and texts, and one shared helper adds the start folder and parent window and
 * turns the choice into a URL.
 */
#include "commands/DownloadDialogs.h"

#include "views/common/FileChooser.h"

#include <QApplication>
#include <QDir>

namespace {

struct DownloadDialogText {
    // Gives these free functions a tr() with the context "DownloadDialogs", as they belong to no
    // QObject.
    Q_DECLARE_TR_FUNCTIONS(DownloadDialogs)
};

void askOverActiveWindow(FileChooser::Request request, std::function<void(const QUrl &)> chosen)
{
    // Set here for both dialogs, so a start given in the request would be overwritten.
    request.start = QDir::homePath();
    FileChooser::open(QApplication::activeWindow(), request,
        [chosen = std::move(chosen)](const FileChooser::Choice &choice) { chosen(choice.url()); });
}

} // namespace

namespace DownloadDialogs {

void chooseFolder(std::function<void(const QUrl &)> chosen)
{
    askOverActiveWindow({ .pick = FileChooser::Pick::folder,
                            .title = DownloadDialogText::tr("Choose Download Folder"),
                            .message = DownloadDialogText::tr("Selected SFTP items will be downloaded here.") },
        std::move(chosen));
}

void chooseZipFile(std::function<void(const QUrl &)> chosen)
{
    askOverActiveWindow({ .pick = FileChooser::Pick::saveName,
                            .title = DownloadDialogText::tr("Save SFTP Download as ZIP"),
                            .proposedName = DownloadDialogText::tr("SFTP Download.zip") },
        std::move(chosen));
}

} // namespace DownloadDialogs
