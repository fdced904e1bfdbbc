#include "platform/ParallelWork.h"

#include <QThreadPool>

QThreadPool &parallelWorkPool()
{
    static QThreadPool pool;
    return pool;
}
