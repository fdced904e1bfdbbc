#pragma once

#include "platform/RewriteProgress.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>

// The hidden copies a save makes (a sidecar beside the file it replaces, a private copy of the
// old bytes of a file rewritten in place) are recorded in the application folder, in
// "hidden-copies", before they exist: a save killed at any step leaves records, and the next start
// (removeLeftovers) clears what they name. A record is a small file of NUL-separated fields, made
// exclusively, written and synced with its folder before the copy is made; one whose copy is gone
// is removed without a sync (a lost removal only leaves a record of nothing).
//
// A copy on a mount that is absent at the next start (a removable disk, a network share) keeps
// its record until a start finds that mount again; the mount is known by its mount point, as
// /proc/self/mountinfo names it when the record is made.
namespace HiddenCopies {

// Where the records of `applicationFolder` live.
QString recordsFolder(const QString &applicationFolder);

// How a record outlasts its run: `synced` records survive a power cut as their copy does;
// `againstKills` ones are only written (no sync), so that a transfer of many small files pays no
// more syncs than it makes: after a power cut such a copy may stay until the user removes it.
enum class Durability { synced, againstKills };

// What a hidden copy is: a folder's copy (a folder's download) is removed with all it holds, and
// only a folder's record removes a folder.
enum class CopyKind { file, folder };

// The purpose in the names of lasting backups (SidecarWrite::sidecarPath): a copy's record never
// removes one, so such a backup is made under another name and takes this one only whole.
inline const QString lastingBackupPurpose = QStringLiteral("compare-backup");

// A hidden copy about to be made at `path`: recorded when the constructor returns, durably as
// `durability` says. The record goes with the object once nothing is at `path` any more (the copy
// took its file's name, or was removed); a copy still there keeps its record for the next start,
// which removes it if it is of the `kind` recorded. Throws AppError naming `savedFile`, the file
// the copy serves.
class Sidecar {
public:
    Sidecar(const QString &path, const QString &savedFile, Durability durability = Durability::synced,
        CopyKind kind = CopyKind::file);
    ~Sidecar();
    Sidecar(const Sidecar &) = delete;
    Sidecar &operator=(const Sidecar &) = delete;

    // The copy is complete and synced, and stays for good (a lasting backup): the record goes now.
    void keep();

private:
    QString m_path;
    QString m_record;
};

// A rewrite in place of `file` (described by `info`, links followed), whose complete old bytes
// are in `copy`: recorded durably before the first byte changes. The new bytes go in pieces, each
// announced before it is written, so that after a kill the next start knows what the file holds
// if nobody touched it since (RewriteProgress): it then puts the old bytes back, or keeps the new
// ones when they were whole. Putting them back is marked before its first write, so a put-back
// cut in turn is finished by a later start. A file whose name no longer leads to it is looked for
// only where a rename of one folder on its path, within that folder's own folder, left it (with a
// lasting copy beside it): found by its device and inode, it is settled there. The copy goes only
// once the file is whole, old or new: a file changed since (by another program, after the kill)
// keeps its bytes, and so does one not found (moved elsewhere, renamed, replaced); either way the
// old bytes go beside it under a name of their own, which the user is told, with the file's being
// perhaps half-written. The copy is removed, unless `keepCopy` (a lasting backup): that one keeps
// its name until its record is gone, and one no longer where it was is told to the user, naming
// the file and the copy, never passed over. Throws AppError.
class Rewrite {
public:
    // The size of the pieces announced; every one but the last is whole.
    static constexpr qsizetype pieceSize = RewriteProgress::pieceSize;

    Rewrite(const QString &file, const struct stat &info, const QString &copy, bool keepCopy);
    ~Rewrite();
    Rewrite(const Rewrite &) = delete;
    Rewrite &operator=(const Rewrite &) = delete;

    // Before `piece`, the next of the new bytes, is written after those announced before it.
    // Gives 0 or an errno.
    int aboutToWrite(QByteArrayView piece);
    // Before the file is cut to the length of the bytes announced. Gives 0 or an errno.
    int aboutToCut();

    // Puts the old bytes back into the open `file` after a failed write: marked first, cut to
    // their length and synced. Gives 0 or an errno; the record then stays for the next start.
    int putBack(int file);

    // The file is whole again (rewritten and synced, or put back): the record goes, synced, since
    // a record that came back after a power cut would put a finished save back to its old bytes.
    void finish();

private:
    QString m_record;
    QString m_copy;
    std::optional<RewriteProgress> m_progress;
};

// A new path for a private copy of a file's old bytes, beside the records.
QString newPrivateCopyPath();

// Clears what the records of earlier runs of `applicationFolder` name: a rewrite that did not
// finish is settled (see Rewrite), then every recorded copy is removed (lasting backups excepted).
// Records of this process are left alone. Nothing is acted on unless the records folder is the
// user's own, mode 0700, and not a link. A record is read with a bound, and only as a regular
// file; it is trusted to name no file of the user's: a private copy must lie in the records
// folder, any other copy must bear a hidden copy's name (".<name>.corvalent-…") and be no lasting
// backup, and one that does not is dropped with nothing touched. While a rewrite record cannot be
// read (garbled, cut, not a file), no private copy goes that it may name: each is kept, and told.
// Gives what the user is to be told: one sentence per file whose old bytes were put back or kept
// beside it, or could not be yet (its record then stays for a later start). Blocking, and it may
// wait on a stalled mount: the start runs it on the thread pool.
QStringList removeLeftovers(const QString &applicationFolder);

} // namespace HiddenCopies
