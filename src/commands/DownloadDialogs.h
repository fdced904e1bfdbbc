#pragma once

#include <QUrl>

#include <functional>

// The local places a download from a server asks for: window-modal dialogs over the active
// window that call back with the choice, or not at all when cancelled.
namespace DownloadDialogs {

// "Choose Download Folder": one folder, which may be made in the dialog.
void chooseFolder(std::function<void(const QUrl &)> chosen);
// "Save SFTP Download as ZIP", proposing "SFTP Download.zip"; confirming an existing name
// replaces that file once the new archive is complete.
void chooseZipFile(std::function<void(const QUrl &)> chosen);

} // namespace DownloadDialogs
