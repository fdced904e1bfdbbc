#pragma once

#include "remote/SFTPUploadSidecars.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class SSHConnection;

// Settles a replacement (an entry with a backup) that a cut connection or a kill left part-way,
// at the next session with its server. The file's name is given back before anything is removed:
// the new contents when the old file had been moved aside (its backup exists only once the upload
// was complete) and the upload is whole, else the old file. A hidden copy is removed only once the
// name holds the other one whole; when something else took the name, both stay. Every step may be
// cut in turn and the next session goes on from what it finds. Throws when the connection fails;
// `renameObserver` (tests) runs before each rename.
QCoro::Task<void> settleReplacement(SFTPUploadSidecars::Entry entry, std::shared_ptr<SSHConnection> client,
    std::function<void(const QString &, const QString &)> renameObserver);
