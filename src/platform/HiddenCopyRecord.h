#pragma once

#include "platform/HiddenCopies.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// HiddenCopies::Sidecar for coroutines: made on the pool, where its record is written, and let go
// there, where it looks at the disk; either may wait on a slow disk or a stalled mount.
namespace HiddenCopyRecord {

// Records the hidden copy about to be made at `path` for `savedFile` (HiddenCopies::Sidecar).
// Throws AppError when it cannot be recorded: the copy must then not be made.
QCoro::Task<std::shared_ptr<HiddenCopies::Sidecar>> record(QString path, QString savedFile,
    HiddenCopies::Durability durability = HiddenCopies::Durability::synced,
    HiddenCopies::CopyKind kind = HiddenCopies::CopyKind::file);

// Lets `record` go: its record goes once nothing is at its path any more.
QCoro::Task<void> release(std::shared_ptr<HiddenCopies::Sidecar> record);

} // namespace HiddenCopyRecord
