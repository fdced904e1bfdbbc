#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

class ProgressCenter;
class SFTPConnectionManager;
class UndoCenter;

// The queue's titles: "Download 3 item(s)", "Download 3 item(s) as ZIP".
QString sftpDownloadQueueTitle(int count, bool asZip);

// Downloads each of `items` (remote files and folders) into the local `folder` under a free name:
// the item's own when free, else "name 2.ext" and so on; nothing there is replaced. One item at a
// time under its own progress activity ("Downloading 3 item(s)…"), whose cancel flag is read
// before each item; a failed item adds a line and the job goes on. What arrived is one undo step,
// "Download", that moves it to the Trash (its redo does nothing). Gives the failure lines.
QCoro::Task<QStringList> runSFTPDownloadToFolder(
    QList<FileItem> items, QUrl folder, SFTPConnectionManager &connections, ProgressCenter &progress, UndoCenter &undo);

// Has the server pack `items` (all in `remoteFolder`) into a hidden ".corvalent-download-<UUID>.zip"
// there, fetches it beside `zipFile` as a hidden partial file (created exclusively, synced), then
// renames it over `zipFile`: a file already there is replaced only by a whole archive. The server's
// archive is removed in every case. The undo step "Download ZIP" moves the new file to the Trash.
// Any failure, or a cancel once the packing is done, ends the job with "ZIP download failed" and
// leaves nothing behind; gives the failure's description as the one line, else no line.
QCoro::Task<QStringList> runSFTPZipDownload(QList<FileItem> items, QUrl remoteFolder, QUrl zipFile,
    SFTPConnectionManager &connections, ProgressCenter &progress, UndoCenter &undo);
