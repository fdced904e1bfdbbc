#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// How far a rewrite in place has gone, kept beside its hidden-copy record (HiddenCopies::Rewrite),
// so that the next start can tell a file as the cut rewrite left it from one that another program
// changed since. The new bytes go from the file's start in pieces of `pieceSize`; before each is
// written, the progress names it by digests: one for everything written before it (a chain over
// the earlier pieces) and one per block of the piece, since a write cut by a kill leaves a prefix
// of its blocks. The progress is written in place without a sync: a kill keeps it in the page
// cache with the file's bytes; after a power cut it may not match the file, which then counts as
// changed, and nothing is put back.
class RewriteProgress {
public:
    static constexpr qsizetype pieceSize = 256 * 1024;

    // Makes the progress file at `path` (exclusively, 0600): nothing written yet. Gives 0 or the
    // errno of the failure through `error`.
    RewriteProgress(const QString &path, int &error);

    // Before `piece`, the next of the new bytes, is written; the pieces announced before it are
    // written by now. Gives 0 or an errno.
    int aboutToWrite(QByteArrayView piece);
    // Before the file is cut to the length of the pieces announced: they are all written.
    int aboutToCut();

    // Putting the old bytes back is a rewrite in place too, and may be cut in turn. Before its
    // first write, a mark at `markPath` (synced, with its folder) names every block the open
    // `file` holds: a later start then finds each block either put back or as marked, and finishes
    // the put-back; a block that is neither was changed since. A whole mark already there is kept,
    // since the blocks not yet put back still hold what it names. Gives 0 or an errno.
    static int markPutBack(const QString &markPath, int file);

    // What a cut rewrite left of the open `file`, whose old bytes are in the open `old`, by the
    // progress at `path` and the put-back mark at `markPath`.
    enum class State {
        untouched, // nothing of the new bytes is in the file
        asLeft, // as the cut rewrite (or a cut put-back) left it: a part of the new bytes over the old
        complete, // the new bytes, whole
        changed, // not what the rewrite left: changed since, or no progress tells (an older record)
    };
    static State stateOf(const QString &path, const QString &markPath, int file, int old);

    // Whether the progress at `path` says that not one of the new bytes was written, wherever the
    // file is now.
    static bool wroteNothing(const QString &path);

private:
    // The piece announced last is written: it joins the chain.
    void settlePending();
    int store(bool cut);

    UniqueFd m_file;
    qint64 m_written = 0; // bytes of the pieces before the last one announced
    QByteArray m_chain;
    qint64 m_pending = 0; // bytes of the last piece announced
    QByteArray m_pendingBlocks;
};
