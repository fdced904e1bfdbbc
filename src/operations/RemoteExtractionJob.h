#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QStringList>

#include <QCoroTask>

class ProgressCenter;
class SFTPConnectionManager;

// "Extract 2 SFTP archive(s)".
QString remoteExtractionQueueTitle(int count);
// Those of `items` that are SFTP files (or links to files) with an archive extension (the last
// one only, any case), in their order; a folder so named is none.
QList<FileItem> remoteArchivesAmong(const QList<FileItem> &items);

// Unpacks each archive on its server beside itself (SFTPConnectionManager::extractArchive), one
// at a time under its own progress activity, its cancel flag read before each; a failed archive
// adds a line and the job goes on. No undo, no retry. Gives the failure lines.
QCoro::Task<QStringList> runRemoteExtraction(
    QList<FileItem> archives, bool replaceExisting, SFTPConnectionManager &connections, ProgressCenter &progress);
