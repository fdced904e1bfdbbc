#pragma once

#include "core/FileItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

#include <sys/types.h>

// Secure Delete: files are overwritten with random bytes, then zeros, each pass synced, and only then
// removed. An in-place overwrite reaches the data only where the file system writes a file's new
// contents onto its old blocks and the disk does not remap them: ext2, ext3 and ext4 (not mounted
// with data=journal) on a rotational disk. Everything else is refused with the reason.

enum class SecureEraseMediaKind { rotational, solidState, unknown };

// The storage kind per mount point, probed once per process (unknown included).
class SecureEraseMediaCache {
public:
    static SecureEraseMediaCache &shared();
    // The cached kind for `mountPoint`, else `probe`'s answer, stored. The probe runs unlocked.
    SecureEraseMediaKind kind(const QByteArray &mountPoint, const std::function<SecureEraseMediaKind()> &probe);

private:
    std::mutex m_lock;
    QHash<QByteArray, SecureEraseMediaKind> m_values;
};

// Where the eligibility check reads the system; tests point it at tables of their own.
struct SecureEraseSystem {
    QString mountTablePath = QStringLiteral("/proc/self/mountinfo");
    QString sysfsRoot = QStringLiteral("/sys");
    // ext3 and ext4 list their effective options under <procFsRoot>/ext4/<device>/options, the
    // file system's default mount options included, which the mount table leaves out.
    QString procFsRoot = QStringLiteral("/proc/fs");
    // Probes the storage behind a device; empty: /sys/dev/block/<major>:<minor>, for a partition its
    // disk, whose queue/rotational says 1 (rotational) or 0 (solid state).
    std::function<SecureEraseMediaKind(unsigned int major, unsigned int minor)> probe;
};

SecureEraseMediaKind probeBlockDeviceMedia(const QString &sysfsRoot, unsigned int major, unsigned int minor);

// One chosen item as the check found it: the folder holding it, resolved to a path without links
// (the item itself is never followed), its name there, and the device the item is on.
struct SecureEraseTarget {
    QByteArray folder;
    QByteArray name;
    dev_t device = 0;

    QByteArray path() const;
};

// Resolves the folder holding `path` and inspects the item without following it. Throws AppError.
SecureEraseTarget resolveSecureEraseTarget(const QByteArray &path);

// The check's answer: a refusal, or one target per item, in order.
struct SecureEraseApproval {
    std::optional<QString> refusal;
    QList<SecureEraseTarget> targets;
};

// Checks every item of `items`: the volume checks run once per mount. Reads the mount table and
// inspects each item: blocking, run it off the GUI thread.
SecureEraseApproval approveSecureErase(const QList<FileItem> &items, const SecureEraseSystem &system = {},
    SecureEraseMediaCache &cache = SecureEraseMediaCache::shared());

// None when every item of `items` may be erased, else the reason why not.
std::optional<QString> secureEraseEligibilityMessage(const QList<FileItem> &items, const SecureEraseSystem &system = {},
    SecureEraseMediaCache &cache = SecureEraseMediaCache::shared());

// Erases the item of `target`: a file is overwritten and removed, a link removed (its target is
// never touched), a folder emptied that way and removed. The folder is reached from the root one
// component at a time without following links, so a folder swapped for a link since the check
// refuses the item. Before a byte is written the whole tree is checked: a mount point inside it
// (from the mount table: a bind mount shares the device), an entry on another device, a file with
// other hard links or with its data journalled refuses the item unchanged. Folders are walked
// through descriptors without following links; each entry must still be the one the check saw, and
// each file is opened O_NOFOLLOW and checked on its descriptor before it is overwritten, so an
// entry swapped meanwhile is never written through and the item is reported not erased. Throws
// AppError (SecureEraseError for the refusals); a failure inside a folder leaves the rest in place.
// `afterCheck` runs between the check and the first write (tests swap entries there). Blocking.
void secureDeleteItem(const SecureEraseTarget &target, const std::function<void()> &afterCheck = {});
