#pragma once

#include "platform/AppError.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

class QByteArray;

// Replacing a file without ever leaving it half-written. The new contents go to a hidden sidecar
// in the target's own folder (so the final rename stays on one file system and is atomic), the
// sidecar is synced to the disk, and only then does it take the target's name. Readers see the
// old file or the new one, never a mix; a crash at any moment leaves the old file intact.
//
// What a replace keeps of the file it replaces is everything but its contents: permissions, owner
// and group, and its links. A file reached through a symbolic link, or one of several hard links,
// cannot be renamed over without splitting it from its other names; it is rewritten in place
// instead, after a synced private copy of its old bytes (HiddenCopies::Rewrite), which puts them
// back when the rewrite fails or is killed. Every hidden copy is recorded before it is made
// (HiddenCopies), so none outlives the next start.
//
// Every function throws AppError with a translated text; whoever holds a sidecar removes it on any
// failure (replaceWithSidecar does so itself).
namespace SidecarWrite {

// What a file was when it was read: a save compares it with the file it is about to replace.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileVersion of(const struct stat &info);
    friend bool operator==(const FileVersion &, const FileVersion &) = default;
};

// The version of the file at `path`, links followed; none when nothing is there. Throws when it
// exists but cannot be examined.
std::optional<FileVersion> versionAt(const QString &path);

// A save refused because the file is not the version it was read as (another program wrote,
// shrank, replaced or removed it since): "“<name>” changed on disk since it was opened."
class FileChangedError : public AppError {
public:
    explicit FileChangedError(const QString &path);
};

// Everything of the file at a target that a replace keeps.
struct ReplacedFile {
    mode_t permissions = 0; // 07777
    uid_t owner = 0;
    gid_t group = 0;
    FileVersion version;
    bool reachedThroughLink = false; // the target's name is a symbolic link
    bool hasOtherNames = false; // a regular file with other hard links

    // Only a write in place keeps the link or the other names.
    bool writesInPlace() const { return reachedThroughLink || hasOtherNames; }
};

// The target as a replace finds it, links followed; none when nothing is there. Throws when it
// exists but cannot be examined.
std::optional<ReplacedFile> replacedFileAt(const QString &target);

// Reads the next of a file's new bytes into `buffer`, at most `size`: gives their count, 0 at their
// end, or -1 with errno set.
using ContentsReader = std::function<ssize_t(char *buffer, size_t size)>;

// A ContentsReader of the open file `fd` from its offset on.
ContentsReader readerOf(int fd);

// The longest name of one folder entry, in bytes, that Linux file systems (and so SFTP servers on
// them) accept.
inline constexpr qsizetype maximumNameBytes = 255;

// "." + `name` + `tail`, for an entry called `name` (the file system's bytes). When the whole would
// pass maximumNameBytes, the name part is cut short, never inside a UTF-8 character: the tail,
// which makes a sidecar unique and recognisable, is always kept whole.
QByteArray hiddenName(QByteArrayView name, QByteArrayView tail);

// The hidden sidecar name for an entry called `name`: hiddenName() with the tail ".corvalent-",
// `purpose`, "-", a new upper-case UUID, then `suffix`; an empty `purpose` leaves out its part and
// its "-" (".<name>.corvalent-<UUID><suffix>"). Every call gives a new name.
QByteArray sidecarName(QByteArrayView name, QStringView purpose, QStringView suffix = {});

// The hidden sidecar path beside `target`: its folder, "/", and sidecarName() of its file name.
// For "Photos.zip", purpose "edit" and suffix ".zip": ".Photos.zip.corvalent-edit-<UUID>.zip".
QString sidecarPath(const QString &target, const QString &purpose, const QString &suffix = {});

// The POSIX permission bits (07777) of `target`, links followed; none when nothing exists there.
// Throws when the target exists but cannot be examined.
std::optional<mode_t> permissionsOf(const QString &target);

// Syncs the complete `sidecar` to the disk, gives it `permissions` when given, and renames it over
// `target` in one step (or into place when there is no target), then syncs the folder. The
// sidecar is never followed if it is a link. On failure the sidecar is removed, the target is
// left as it was, and AppError is thrown.
void replaceWithSidecar(const QString &sidecar, const QString &target, std::optional<mode_t> permissions);

// The same, keeping `kept`'s owner and group too (given before the permissions, since a change
// of owner clears the set-id bits); when the change is refused the target is left alone. With
// `expected`, the target is checked to be that version just before the rename (FileChangedError).
// Gives the version of the file under its new name.
FileVersion replaceWithSidecar(const QString &sidecar, const QString &target, const ReplacedFile &kept,
    const std::optional<FileVersion> &expected);

// Rewrites the existing regular file at `target` (links followed) in place with what `read`
// gives, and syncs it: its inode, links, owner and mode stay. The old bytes are first copied,
// synced, into `lastingCopy` when given (made by the caller and kept), else into a private copy
// removed afterwards. A failed write puts the old bytes back; so does the next start after a kill,
// unless the file changed since (HiddenCopies::Rewrite). With `expected`, the file opened must be
// that version (FileChangedError). Gives the version written.
FileVersion rewriteInPlace(const QString &target, const ContentsReader &read,
    const std::optional<FileVersion> &expected, const QString &lastingCopy = {});

// Whether a save's sidecar is recorded for the next start to clear (HiddenCopies). Every save of
// a user's file records it; a file the app keeps for itself in its own folder and rewrites often
// may go without, saving two syncs a write.
enum class SidecarRecord { recorded, unrecorded };

// Writes `contents` as the new contents of `target`, keeping everything else of it (see above):
// through a sidecar of `purpose` renamed over it, or in place. A missing target is made, with the
// mode of any new file. With `expected`, a target that is not that version (or none) is refused
// with FileChangedError before anything is written. Gives the version written. The common case
// costs one exclusive create, one write pass and four fsyncs (the record, its folder, the sidecar,
// the target's folder; two without the record).
FileVersion replaceContents(const QString &target, const QString &purpose, const QByteArray &contents,
    const std::optional<FileVersion> &expected = std::nullopt, SidecarRecord record = SidecarRecord::recorded);

// Creates `target` with `contents` as a new file, never replacing anything: the contents go to a
// sidecar of `purpose` first, which takes the name with renameNoReplace. Readers never see a
// half-written file; when anything (even a dangling link) has the name by then, the sidecar is
// removed and AppError is thrown with the system's "File exists" text. The mode is that of any new
// file (0666 less the umask), 0600 inside the private temporary base.
void createNew(const QString &target, const QString &purpose, const QByteArray &contents);

// Removes `path` (never a folder), ignoring every failure: cleanup after an error already raised.
void removeQuietly(const QString &path);

} // namespace SidecarWrite
