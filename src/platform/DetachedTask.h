#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a blocking action on the thread pool at once and gives a task that resumes the awaiting
// coroutine on its own thread, from the event loop, with the action's value, or rethrows the action's exception there
// (any exception type, kept as it was thrown). Nothing the caller does stops the action once
// started: a caller that no longer wants the result drops it when it resumes.
//
// A warning for coroutines built with GCC 12: a lambda inside a coroutine that captures one of the
// coroutine's parameters by copy does not copy it properly (the captured value is destroyed
// twice). Build such lambdas in an ordinary function, as here and in the pane's listing.
template<typename Action> auto awaitDetached(Action action) -> QCoro::Task<std::invoke_result_t<Action>>;
// The same on `pool` instead of the detached-work pool.
template<typename Action>
auto awaitDetached(QThreadPool &pool, Action action) -> QCoro::Task<std::invoke_result_t<Action>>;

// The pool `awaitDetached` runs its actions on. Not Qt's global pool: Qt scales and converts
// pictures there and waits for it on the GUI thread, and an action may block for minutes on a
// stalled mount; on a machine of two cores two such actions would freeze the window.
QThreadPool &detachedWorkPool();

// A pool for actions that mostly wait on disks, mounts or servers, so it may have many more
// threads than cores. Never destroyed: an action held by a stalled mount may outlive the
// application. `atExit` runs as the application ends; it finishes the pool with `finishPool`.
QThreadPool *newWaitingPool(void (*atExit)());
// Drops the actions not yet started and gives those running `limitMs` to finish, so that none
// reports into a torn-down application; one held by a stalled mount is left behind.
void finishPool(QThreadPool &pool, int limitMs);

namespace DetachedTaskDetail {

template<typename Value> struct Outcome {
    std::optional<Value> value;
    std::exception_ptr failure;
};

template<> struct Outcome<void> {
    std::exception_ptr failure;
};

template<typename Action> auto start(QThreadPool *pool, Action action)
{
    using Value = std::invoke_result_t<Action>;
    return QtConcurrent::run(pool, [action = std::move(action)]() mutable {
        Outcome<Value> outcome;
        try {
            if constexpr (std::is_void_v<Value>)
                action();
            else
                outcome.value.emplace(action());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
}

// Waits through a watcher rather than on the future itself: the watcher reports even an action
// that finished at once through the event loop, so the caller never resumes before it has
// returned to the event loop.
template<typename Value> QCoro::Task<Value> await(QFuture<Outcome<Value>> future)
{
    QFutureWatcher<Outcome<Value>> watcher;
    watcher.setFuture(future);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    Outcome<Value> outcome = future.result();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<Value>)
        co_return std::move(*outcome.value);
}

} // namespace DetachedTaskDetail

template<typename Action> auto awaitDetached(Action action) -> QCoro::Task<std::invoke_result_t<Action>>
{
    return DetachedTaskDetail::await(DetachedTaskDetail::start(&detachedWorkPool(), std::move(action)));
}

template<typename Action>
auto awaitDetached(QThreadPool &pool, Action action) -> QCoro::Task<std::invoke_result_t<Action>>
{
    return DetachedTaskDetail::await(DetachedTaskDetail::start(&pool, std::move(action)));
}
