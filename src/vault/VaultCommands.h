#pragma once

#include "vault/VaultTimeLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class MountTable;

// The vaults on disk: gocryptfs folders, created, mounted and unmounted by the gocryptfs and
// fusermount3 tools, each run by its absolute path with an argument list and no shell. Every
// function blocks until its tool exits: call them from the thread pool, never the GUI thread.
// A failure throws VaultError (or AppError with the system's text).
namespace VaultCommands {

inline constexpr const char *gocryptfsPath = "/usr/bin/gocryptfs";
inline constexpr const char *fusermountPath = "/usr/bin/fusermount3";
inline constexpr const char *vaultExtension = ".vault";
inline constexpr const char *mountType = "fuse.gocryptfs";

// Runs `program` with `arguments` and gives what it wrote to standard output. Its output and
// errors go to two new files "corvalent-vault-<UUID>.out" and ".err" (mode 0600) in the private
// temporary base, removed when the run ends. A password travels only on standard input (its
// UTF-8 and a line feed, written once after the start); without one, standard input is the null
// device. The run waits for the process to exit, never for the end of its output: a mount's
// background process keeps both files open. The tool leads a session of its own (no terminal to
// ask on); still running after `timeLimit`, it is killed with every process of its session and
// the run throws commandFailed. A status other than 0 throws commandFailed with the trimmed error
// text, or a fixed text when there is none.
QByteArray run(const QString &program, const QStringList &arguments, const std::optional<QString> &password,
    std::chrono::milliseconds timeLimit = VaultTimeLimits::toolRun);

// Makes the vault folder `name` + ".vault" in `folder` (mode 0700) and initialises it with
// `password`; gives its path. A taken name throws invalidInput; a failed initialisation removes
// the folder again.
QString createVault(const QString &name, const QString &folder, const QString &password);

// Mounts the vault folder (read-only when asked) on a new mount point named `name` (numbered from
// 2 when taken) in mountParent() and gives the mount point. The vault's "gocryptfs.conf", when
// there is one, must be a regular file of at most maximumConfigurationSize bytes (else
// invalidInput, before anything is made). Succeeds only when the mount table then lists the mount
// point as a gocryptfs mount of that folder (else invalidMountPoint). A failure leaves no mount
// point behind.
QString attachVault(const QString &vaultFolder, const QString &name, const QString &password, bool readOnly = false);

// Throws as attachVault does when gocryptfs refuses `password` for the vault folder. For a vault
// mounted elsewhere: a read-only mount of its own, undone at once.
void checkPassword(const QString &vaultFolder, const QString &password);

inline constexpr qint64 maximumConfigurationSize = 8192;

// Unmounts (never forced), then removes the empty mount point. A mount that stays, busy, throws
// mountBusy with fusermount3's text.
void detachVault(const QString &mountPoint);

// Where mount points go: $XDG_RUNTIME_DIR/Corvalent/Vaults, else "Vaults" in the private temporary
// base; made (0700) when missing.
QString mountParent();

// The mount point of the gocryptfs mount of `vaultFolder` listed in `table`, if any.
std::optional<QString> mountPointOf(const MountTable &table, const QString &vaultFolder);
// Whether `table` lists `mountPoint` as the gocryptfs mount of `vaultFolder`.
bool isMountedAt(const MountTable &table, const QString &vaultFolder, const QString &mountPoint);

} // namespace VaultCommands
