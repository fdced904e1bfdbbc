/*
 * Rebuilds run in drive, a loop that lives as long as its workspace has a slot in m_slots, while
 * writeBack only picks the run its caller waits on. The first request starts the loop and waits on
 * running; later ones share next, which the loop promotes when the current run ends. If B and C
 * arrive during A's rebuild, the second rebuild answers both.
 */
#include "pane/archives/ArchiveWriteBack.h"

#include "operations/ArchiveWorkspace.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"

#include <QCoroSignal>

#include <exception>

// One rebuild, and those waiting for it.
class ArchiveWriteBackRun : public QObject {
    Q_OBJECT

public:
    bool done = false;
    std::exception_ptr failure;

Q_SIGNALS:
    void finished();
};

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<void()> saveWork(const ArchiveEditSession &session)
{
    return [session] { saveArchiveWorkspace(session.archiveURL, session.workspaceURL); };
}

} // namespace

ArchiveWriteBack &ArchiveWriteBack::shared()
{
    static ArchiveWriteBack instance;
    return instance;
}

QCoro::Task<void> ArchiveWriteBack::writeBack(ArchiveEditSession session)
{
    const QString workspace = session.workspaceURL.toLocalFile();
    Slot &slot = m_slots[workspace];
    if (!slot.running) {
        slot.running = std::make_shared<Run>();
        // Held as a copy, since drive replaces or removes the slot's own pointer when the run
        // ends.
        std::shared_ptr<Run> run = slot.running;
        drive(workspace, session);
        co_await awaitRun(run);
        co_return;
    }
    if (!slot.next)
        slot.next = std::make_shared<Run>();
    co_await awaitRun(slot.next);
}

QCoro::Task<void> ArchiveWriteBack::awaitRun(std::shared_ptr<Run> run)
{
    // A run emits finished once, so waiting on one that has already ended would never resume.
    if (!run->done)
        co_await qCoro(run.get(), &Run::finished);
    if (run->failure)
        std::rethrow_exception(run->failure);
}

QCoro::Task<void> ArchiveWriteBack::drive(QString workspace, ArchiveEditSession session)
{
    for (;;) {
        std::shared_ptr<Run> run = m_slots[workspace].running;
        try {
            co_await awaitDetached(saveWork(session));
        } catch (...) {
            // Kept for awaitRun, which rethrows it to each waiter; the loop itself carries on with
            // the next run.
            run->failure = std::current_exception();
        }
        // The waiters resume inside the signal and may ask again: the slot is settled first.
        Slot &slot = m_slots[workspace];
        // The move empties next, so a request made from inside the signal gets a fresh run.
        slot.running = std::move(slot.next);
        const bool more = bool(slot.running);
        if (!more)
            m_slots.remove(workspace);
        run->done = true;
        Q_EMIT run->finished();
        if (!more)
            co_return;
    }
}

#include "ArchiveWriteBack.moc"
