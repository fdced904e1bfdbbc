/*
 * Makes the detached work pool on first use and finishes it from a post routine, run while the
 * application object is destroyed.
 */
#include "platform/DetachedTask.h"

#include <QCoreApplication>

namespace {

// What Qt's global pool got from the application's end.
constexpr int actionsAtExitMs = 5000;

} // namespace

QThreadPool &detachedWorkPool()
{
    static QThreadPool *pool = newWaitingPool([] { finishPool(detachedWorkPool(), actionsAtExitMs); });
    return *pool;
}

QThreadPool *newWaitingPool(void (*atExit)())
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(64);
    qAddPostRoutine(atExit);
    return pool;
}

void finishPool(QThreadPool &pool, int limitMs)
{
    // Cleared first, so threads that become free during the wait find nothing queued.
    pool.clear();
    pool.waitForDone(limitMs);
}
