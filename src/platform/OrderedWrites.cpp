#include "platform/OrderedWrites.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

namespace {

// Never destroyed: the application's end waits for it first.
QThreadPool &writesPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        if (QCoreApplication::instance())
            qAddPostRoutine(OrderedWrites::waitForAll);
        return created;
    }();
    return *pool;
}

QMutex postMutex;
quint64 postedCount = 0;

} // namespace

namespace OrderedWrites {

quint64 post(std::function<void()> write)
{
    // One thread takes the writes in the order they were queued, and numbers follow that order.
    QMutexLocker lock(&postMutex);
    writesPool().start(std::move(write));
    return ++postedCount;
}

quint64 lastPosted()
{
    QMutexLocker lock(&postMutex);
    return postedCount;
}

void waitForAll()
{
    writesPool().waitForDone();
}

} // namespace OrderedWrites
