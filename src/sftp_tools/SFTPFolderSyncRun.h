#pragma once

#include "operations/FileConflictPrompt.h"
#include "sftp_tools/SFTPFolderSyncEntry.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

class ProgressCenter;
class SFTPConnectionManager;

// What one sync run copies: files in one direction, one after the other, under one rule for the
// changed ones. Nothing is deleted; folders are made only for the files inside them.
struct SFTPFolderSyncRequest {
    QList<SFTPFolderSyncEntry> entries; // the candidates, in list order
    bool download = false;
    FileConflictPolicy policy = FileConflictPolicy::replace;
    QUrl localFolder; // the folders the entries were compared with
    QUrl remoteFolder;
    // The folders of the compare on each side, by the NFC form of their relative path, to that
    // side's spelling of it: a missing file goes below its folder's existing name on the other side.
    QHash<QString, QString> localFolders;
    QHash<QString, QString> remoteFolders;
};

struct SFTPFolderSyncOutcome {
    int synced = 0;
    int skipped = 0;
    QStringList failures; // "<relative path>: <description>", in run order
};

namespace SFTPFolderSyncRun {

// Reports to `progress` from begin to finish and reads its own activity's cancel flag between
// files; the file in progress is always finished. Each copy gets its source's modification time.
// A local file is replaced only through a ".corvalent-sync-" sidecar beside it, recorded before
// it is made (HiddenCopies) and written whole before it takes the name; the replaced file keeps
// its mode, owner, group and other hard links, and a link put in its place is not written
// through. Local parents are made and entered without following links, inside the local folder.
QCoro::Task<SFTPFolderSyncOutcome> run(
    SFTPFolderSyncRequest request, SFTPConnectionManager &manager, ProgressCenter &progress);

// The local folders a download run of `request` adds to or makes: the folder of each file and the
// folders made for it; none for an upload.
QList<QUrl> localFoldersChangedBy(const SFTPFolderSyncRequest &request);

// "Synced 3 file(s)" or "Synced 1 file(s), skipped 2".
QString resultText(const SFTPFolderSyncOutcome &outcome);

// The first free "<base> n.<ext>" (n from 2) beside `target`, or `target` while nothing has its name.
QString keepBothLocalPath(const QString &target);

} // namespace SFTPFolderSyncRun
