// Linked into remote_quit_helper: makes closing a session slow, so that the process always
// exits while a worker is still closing, and ends the process with status 3 when the crypto
// library is torn down while a worker thread that closed its session is still inside it.
//
// The calls below come from the helper's own libraries through the dynamic linker, so the
// helper's definitions take their place; each forwards to the real one.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

struct ssh_session_struct;

namespace {

thread_local bool closedASession = false;
std::atomic<int> closedWorkersInCrypto { 0 };
std::atomic<bool> reported { false };

template<typename F> F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A closed worker's later locks are the crypto library's (its per-thread state being freed):
// held up, they stay in flight while the main thread exits.
int lockWatched(int (*lock)(pthread_rwlock_t *), pthread_rwlock_t *rwlock)
{
    if (!closedASession)
        return lock(rwlock);
    ++closedWorkersInCrypto;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int result = lock(rwlock);
    --closedWorkersInCrypto;
    return result;
}

} // namespace

extern "C" {

void ssh_free(ssh_session_struct *session)
{
    static const auto forward = real<void (*)(ssh_session_struct *)>("ssh_free");
    // Slower than the main thread's way to exit.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    forward(session);
    closedASession = true;
}

int pthread_rwlock_wrlock(pthread_rwlock_t *rwlock)
{
    static const auto forward = real<int (*)(pthread_rwlock_t *)>("pthread_rwlock_wrlock");
    return lockWatched(forward, rwlock);
}

int pthread_rwlock_rdlock(pthread_rwlock_t *rwlock)
{
    static const auto forward = real<int (*)(pthread_rwlock_t *)>("pthread_rwlock_rdlock");
    return lockWatched(forward, rwlock);
}

// The crypto library deletes its thread keys while it is torn down at exit.
int pthread_key_delete(pthread_key_t key)
{
    static const auto forward = real<int (*)(pthread_key_t)>("pthread_key_delete");
    // Gives a worker that was let go just now the time to reach its own clean-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (closedWorkersInCrypto > 0 && !reported.exchange(true)) {
        std::fputs("remote_quit_helper: the crypto library was torn down under a worker thread\n", stderr);
        std::fflush(stderr);
        ::_exit(3);
    }
    return forward(key);
}
}
