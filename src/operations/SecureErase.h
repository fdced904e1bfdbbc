#pragma once

#include "core/FileItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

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
    // Probes the storage behind a device; empty: /sys/dev/block/<major>:<minor>, for a partition its
    // disk, whose queue/rotational says 1 (rotational) or 0 (solid state).
    std::function<SecureEraseMediaKind(unsigned int major, unsigned int minor)> probe;
};

SecureEraseMediaKind probeBlockDeviceMedia(const QString &sysfsRoot, unsigned int major, unsigned int minor);

// None when every item of `items` may be erased, else the reason why not. One check per mount.
// Reads the mount table and lstats each item: blocking, run it off the GUI thread.
std::optional<QString> secureEraseEligibilityMessage(const QList<FileItem> &items, const SecureEraseSystem &system = {},
    SecureEraseMediaCache &cache = SecureEraseMediaCache::shared());

// Erases the item at `path`: a file is overwritten and removed, a link removed (its target is never
// touched), a folder emptied that way and removed. Before a byte is written the whole tree is
// checked: an entry on another mount or a file with other hard links refuses the item unchanged.
// Folders are walked through descriptors without following links, and each file is opened
// O_NOFOLLOW and checked on its descriptor (the regular file of the check, one link) before it is
// overwritten, so an entry swapped for a link meanwhile is never written through. Throws AppError
// (SecureEraseError for the refusals); a failure inside a folder leaves the rest in place.
// `afterCheck` runs between the check and the first write (tests swap entries there). Blocking.
void secureDeleteItem(const QByteArray &path, const std::function<void()> &afterCheck = {});
