#pragma once

#include "support/ScopedMount.h"

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of one test's own (tests run as root) at a temporary folder, taken down when the
// object goes. Its top is root's, mode 0755: no other user may make a trash folder there, so a
// user's items on it go to the home trash by copy. `makeReadOnly` remounts it read-only, as a disk
// mounted read-only (a USB stick, an ISO image) is.
class TmpfsDisk {
public:
    TmpfsDisk();
    bool mounted() const { return m_mount.mounted(); }
    QString path() const { return m_point.path(); }
    [[nodiscard]] bool makeReadOnly();

private:
    QTemporaryDir m_point;
    ScopedMount m_mount;
};
