#include "platform/ParallelWork.h"

#include <QThreadPool>

// Never destroyed: a listing held by a stalled mount may still start its inner loops here while
// the program ends.
QThreadPool &parallelWorkPool()
{
    static QThreadPool *pool = new QThreadPool;
    return *pool;
}

int parallelWorkPoolThreads()
{
    return parallelWorkPool().maxThreadCount();
}
