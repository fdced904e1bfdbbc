/*
 * Moves the two blocking moments of a Sidecar, its making and its destruction, off the coroutine
 * that asks for them. Each is packed into a plain function object that owns what it needs, and
 * awaitDetached runs it while the coroutine waits.
 */
#include "platform/HiddenCopyRecord.h"

#include "platform/DetachedTask.h"

namespace {

// Built outside the coroutines (see DetachedTask.h on lambda captures).
std::function<std::shared_ptr<HiddenCopies::Sidecar>()> making(
    QString path, QString savedFile, HiddenCopies::Durability durability, HiddenCopies::CopyKind kind)
{
    return [path, savedFile, durability, kind] {
        return std::make_shared<HiddenCopies::Sidecar>(path, savedFile, durability, kind);
    };
}

std::function<void()> lettingGo(std::shared_ptr<HiddenCopies::Sidecar> record)
{
    // The lambda is mutable because reset() changes the captured pointer. The Sidecar is destroyed
    // here only if no one else still holds it: a caller that keeps a copy puts the destruction off
    // to wherever that copy goes.
    return [record]() mutable { record.reset(); };
}

} // namespace

namespace HiddenCopyRecord {

QCoro::Task<std::shared_ptr<HiddenCopies::Sidecar>> record(
    QString path, QString savedFile, HiddenCopies::Durability durability, HiddenCopies::CopyKind kind)
{
    co_return co_await awaitDetached(making(std::move(path), std::move(savedFile), durability, kind));
}

QCoro::Task<void> release(std::shared_ptr<HiddenCopies::Sidecar> record)
{
    co_await awaitDetached(lettingGo(std::move(record)));
}

} // namespace HiddenCopyRecord
