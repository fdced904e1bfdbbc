#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <sys/types.h>

class QByteArray;

// Replacing a file without ever leaving it half-written. The new contents go to a hidden sidecar
// in the target's own folder (so the final rename stays on one file system and is atomic), the
// sidecar is synced to the disk, and only then does it take the target's name. Readers see the
// old file or the new one, never a mix; a crash at any moment leaves the old file intact.
//
// Every function throws AppError with a translated text; whoever holds a sidecar removes it on any
// failure (replaceWithSidecar does so itself).
namespace SidecarWrite {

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

// Writes `contents` as the new contents of `target` through a sidecar of `purpose`, keeping the
// target's permissions when it exists. Costs one exclusive create, one write pass and two fsyncs.
void replaceContents(const QString &target, const QString &purpose, const QByteArray &contents);

// Creates `target` with `contents` as a new file, never replacing anything: the contents go to a
// sidecar of `purpose` first, which takes the name with renameNoReplace. Readers never see a
// half-written file; when anything (even a dangling link) has the name by then, the sidecar is
// removed and AppError is thrown with the system's "File exists" text. The mode is that of any new
// file (0666 less the umask), 0600 inside the private temporary base.
void createNew(const QString &target, const QString &purpose, const QByteArray &contents);

// Removes `path` (never a folder), ignoring every failure: cleanup after an error already raised.
void removeQuietly(const QString &path);

} // namespace SidecarWrite
