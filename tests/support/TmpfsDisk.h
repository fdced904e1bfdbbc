#pragma once

#include "support/ScopedMount.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>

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

// Runs a refusal check for each folder whose items cannot leave it: the top of a disk made
// read-only ("Read-only file system"), and, as the unprivileged user, a folder of theirs they may
// not change ("Permission denied"). The check lays out its items in `folder`, then calls `closeUp`
// with the folder that holds them before it acts.
using CannotLeaveCheck = std::function<void(
    const QString &folder, const std::function<void(const QString &items)> &closeUp, const QString &systemText)>;
void checkEachFolderItemsCannotLeave(const CannotLeaveCheck &check);
