#include "platform/BackgroundThreads.h"

#include <sys/resource.h>
#include <unistd.h>

namespace BackgroundThreads {

namespace {
    constexpr int backgroundNice = 10;
}

void yieldToForeground()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux PRIO_PROCESS with a thread id sets that thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), backgroundNice);
}

} // namespace BackgroundThreads
