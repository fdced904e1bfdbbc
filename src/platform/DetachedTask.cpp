#include "platform/DetachedTask.h"

#include <QCoreApplication>

namespace {

// What Qt's global pool got from the application's end: actions still running finish before the
// libraries they use are torn down. One held by a stalled mount is left behind after this long.
constexpr int actionsAtExitMs = 5000;

} // namespace

// Never destroyed: an action held by a stalled mount may outlive the application. Its threads are
// mostly waiting, so there may be many more than cores.
QThreadPool &detachedWorkPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(64);
        qAddPostRoutine([] {
            detachedWorkPool().clear();
            detachedWorkPool().waitForDone(actionsAtExitMs);
        });
        return created;
    }();
    return *pool;
}
