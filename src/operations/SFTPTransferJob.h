#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

class ProgressCenter;
class SFTPConnectionManager;

// A copy or move with a server on at least one side. SFTP transfers take no conflict policy:
// every item lands under a free name. No journal, no undo, no retry.
struct SFTPTransferRequest {
    QList<QUrl> items; // local file URLs and "sftp" URLs
    QUrl destination; // the folder the items go into
    bool isMove = false;
};

struct SFTPTransferOutcome {
    int succeeded = 0;
    QStringList errorLines; // "<name>: <description>", one per failed item
    bool cancelled = false; // stopped by the activity's own cancel before the last item
    bool success() const { return errorLines.isEmpty() && !cancelled; }
};

// The queue's title of a request of `count` items: "Move 3 item(s) over SFTP".
QString sftpTransferQueueTitle(bool isMove, int count);

// False for a move within one session (the same session key, or none on both sides) onto the
// folder that holds the item, onto the item itself or into it. Copies, moves with a local side
// and moves between sessions always pass.
bool canTransferSFTPItem(const QUrl &item, bool isMove, const QUrl &destination);

// One item, by the kind of each side: a download (then, for a move, the remote removal), an
// upload (then the local source to the Trash), a rename on one server, or a download to a
// temporary copy and an upload between servers. Throws the item's first failure; a local-only
// pair fails with unsupportedRemoteItem. Names from a server become local names only as single
// path components.
QCoro::Task<void> transferSFTPItem(QUrl source, QUrl destination, bool isMove, SFTPConnectionManager &connections);

// The job over the items that passed the filter: begins its own progress activity ("Moving 3
// item(s) over SFTP…"), reads that activity's cancel flag before each item, and finishes it with
// "Moved 3 item(s)" / "Copied 3 item(s)" and the counts. One item at a time; a failed item adds
// a line and the job goes on.
QCoro::Task<SFTPTransferOutcome> runSFTPTransfer(
    SFTPTransferRequest request, SFTPConnectionManager &connections, ProgressCenter &progress);
