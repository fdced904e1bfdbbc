#pragma once

#include <QString>
#include <QStringList>

// A mount one test makes (`mount ARGUMENTS MOUNT-POINT`, which needs root), taken down when the
// object goes, after a failed assertion too: lazily when it is still busy, so that no mount
// outlives the test, and the test fails. Declare it after the temporary folders it lies in, so
// that it is gone before they are removed (a removal through a bind mount would reach its source).
// A loop device is LoopMount's: it attaches its own.
class ScopedMount {
public:
    ScopedMount(const QStringList &arguments, const QString &mountPoint);
    // The folder or file `source` shown again at `mountPoint`, which must exist (a file for a file).
    static ScopedMount bind(const QString &source, const QString &mountPoint);
    ~ScopedMount();
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;

    bool mounted() const { return m_mounted; }
    // Waits out a moment of being busy (see unmountWhenFree); false when it stays busy, and it
    // stays mounted then.
    [[nodiscard]] bool unmount();

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// Unmounts `mountPoint`. A mount a test has just used may be busy for a moment, while the pool's
// threads close what they opened there: tries again while it is, for up to 30 seconds. A failure
// is added to the test with umount's reason.
[[nodiscard]] bool unmountWhenFree(const QString &mountPoint);

// Takes the mount at `mountPoint` away at once (what still uses it keeps it until done); a refusal
// is added to the test with the system's reason.
bool detachMount(const QString &mountPoint);
