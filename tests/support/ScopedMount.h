#pragma once

#include <QString>
#include <QStringList>

// A mount one test makes (`mount ARGUMENTS MOUNT-POINT`, which needs root), taken down when the
// object goes, after a failed assertion too: lazily when it is still busy, so that no mount
// outlives the test. Declare it after the temporary folders it lies in, so that it is gone before
// they are removed (a removal through a bind mount would reach its source).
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
    bool unmount();

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// Runs `mount ARGUMENTS`. Loop devices are the machine's: every test process mounts and unmounts
// holding one lock, so that parallel tests (and parallel runs) never pick the same free device,
// and a device another program still takes from under it is looked for again.
bool mountTakingTurns(const QStringList &arguments);

// Unmounts `mountPoint` (detaching its loop device, if any, in the same turns). A mount a test has
// just used may be busy for a moment, while the pool's threads close what they opened there: tries
// again while it is, for up to 30 seconds.
bool unmountWhenFree(const QString &mountPoint);
