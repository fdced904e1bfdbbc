#pragma once

#include "operations/FileConflictPrompt.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class ProgressCenter;
class SFTPConnectionManager;

// Local files and folders into one remote folder, under one rule for names the server has.
struct SFTPUploadRequest {
    QList<QUrl> sources; // local; in the order given
    QUrl destination; // the remote folder, fixed when the upload was queued
    FileConflictPolicy policy = FileConflictPolicy::keepBoth;
    bool extract = false; // hand every uploaded item to the server's extraction afterwards
};

struct SFTPUploadOutcome {
    int uploaded = 0;
    int skipped = 0;
    QStringList errorLines; // "<local name>: <description>"
    QList<QUrl> failedSources;
};

// "Upload 3 item(s) over SFTP".
QString sftpUploadQueueTitle(int count);
// The byte count an upload reports for a source: a file's size, a folder's own entry size (its
// contents are not walked); 0 when unreadable.
qint64 uploadSourceSize(const QUrl &source);

// The upload under its own progress activity ("Uploading 3 item(s) over SFTP…", with the sources'
// bytes as total), one item at a time, its cancel flag read before each. An existing name is
// skipped, replaced (a file, through a sidecar and backup) or kept beside under a free name; with
// `extract` each uploaded item is then unpacked on the server (replacing its folder only under
// `replace`), and an item counts as uploaded only when that worked too. When sources failed,
// `retry` is asked for the activity's Retry action with them. Finishes with "Uploaded 2 item(s)"
// or "Uploaded and extracted 2 item(s)".
QCoro::Task<SFTPUploadOutcome> runSFTPUpload(SFTPUploadRequest request, SFTPConnectionManager &connections,
    ProgressCenter &progress, std::function<std::function<void()>(QList<QUrl>)> retry);
