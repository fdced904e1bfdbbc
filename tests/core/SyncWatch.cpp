// The calls are declared here by hand: this file must not see the C library's own declarations
// (their exception specifications differ from plain C++ ones), only dlsym.
#include "SyncWatch.h"

#include "DescriptorPath.h"

#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>

namespace {

std::mutex watchMutex;
std::condition_variable released;
bool recording = false;
bool held = false;
pthread_t mainThread;
std::vector<SyncWatch::Call> recorded;

void watch(int fd)
{
    std::unique_lock lock(watchMutex);
    if (!recording)
        return;
    const bool onMain = pthread_equal(pthread_self(), mainThread) != 0;
    recorded.push_back({ pathOfDescriptor(fd), onMain });
    if (!onMain)
        released.wait(lock, [] { return !held; });
}

} // namespace

namespace SyncWatch {

void start()
{
    std::lock_guard lock(watchMutex);
    mainThread = pthread_self();
    recorded.clear();
    recording = true;
}

std::vector<Call> calls()
{
    std::lock_guard lock(watchMutex);
    return recorded;
}

void hold()
{
    std::lock_guard lock(watchMutex);
    held = true;
}

void letGo()
{
    {
        std::lock_guard lock(watchMutex);
        held = false;
    }
    released.notify_all();
}

} // namespace SyncWatch

#define WATCHED_SYNC(name)                                                                                             \
    extern "C" int name(int fd)                                                                                        \
    {                                                                                                                  \
        static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, #name));                            \
        watch(fd);                                                                                                     \
        return real(fd);                                                                                               \
    }

WATCHED_SYNC(fsync)
WATCHED_SYNC(fdatasync)
