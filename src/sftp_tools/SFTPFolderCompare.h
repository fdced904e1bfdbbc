#pragma once

#include "sftp_tools/SFTPFolderSyncEntry.h"

#include <QCoroTask>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>

class SFTPConnectionManager;

// The compare of an SFTP folder tree with a local one: both scans at once, one entry per relative
// path in the file manager's order, the verdict of each. Paths match under Unicode canonical
// equivalence (NFC), as a name stored decomposed on one side and precomposed on the other is one
// name to the user.
namespace SFTPFolderCompare {

// Equal sizes whose modification times lie less than this apart count as the same file.
inline constexpr qint64 sameTimeToleranceMilliseconds = 2000;

struct Options {
    // Read before each equal-size pair, so a change during a compare reaches the paths not yet done.
    std::function<bool()> verifyWithHash;
    // Told "Verifying <path>…" before each verification.
    std::function<void(const QString &)> status;
    std::shared_ptr<std::atomic<bool>> stop; // raised: the compare ends with CancelledError
};

// Scans both folders and classifies them. A missing or unreadable local folder has no items;
// remote listing failures, verification failures and a stop end it with their error. The local
// folder is walked, keyed and ordered while the server lists, so that little is left to do once
// its last answer is in.
QCoro::Task<QList<SFTPFolderSyncEntry>> compare(
    SFTPConnectionManager &manager, QUrl remoteFolder, QUrl localFolder, Options options);

// Whether the local file and a fresh download of the remote one hold the same bytes (SHA-256).
// The download's private folder is removed whatever happens after it was made.
QCoro::Task<bool> sameContents(SFTPConnectionManager &manager, QUrl local, QUrl remote);

} // namespace SFTPFolderCompare
