#include "platform/DetachedTask.h"

#include "platform/AppError.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QCoro::Task<QString> failingWork()
{
    auto work = []() -> int { throw AppError(QStringLiteral("The disk is full.")); };
    try {
        co_await awaitDetached(std::move(work));
    } catch (const AppError &error) {
        co_return error.message();
    }
    co_return QString();
}

} // namespace

TEST(DetachedTask, RunsOffTheCallersThreadAndHandsTheValueBack)
{
    QThread *worker = nullptr;
    auto work = [&worker] {
        worker = QThread::currentThread();
        return 42;
    };
    QCoro::Task<int> task = awaitDetached(std::move(work));
    EXPECT_EQ(awaitTask(std::move(task)), 42);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
}

TEST(DetachedTask, KeepsTheActionsExceptionType)
{
    EXPECT_EQ(awaitTask(failingWork()), QStringLiteral("The disk is full."));
}

// Qt scales and converts large pictures on its own global pool and waits for it on the GUI thread.
// Actions that block (on a stalled mount, for minutes) must not take those threads, however few
// cores the machine has.
TEST(DetachedTask, BlockedActionsLeaveQtsOwnPoolToItsPainting)
{
    std::atomic<bool> released = false;
    QSemaphore gate;
    const int blocked = QThreadPool::globalInstance()->maxThreadCount() + 1;
    std::vector<QCoro::Task<>> actions;
    for (int i = 0; i < blocked; ++i)
        actions.push_back(awaitDetached([&gate] { gate.acquire(); }));
    // The gate opens once the picture is scaled, or, should the scaling wait for the blocked
    // actions, after a minute from a thread of its own, since a blocked GUI thread would never
    // run a timer.
    QSemaphore scaling;
    std::thread opener([&] {
        if (!scaling.tryAcquire(1, 60'000))
            released = true;
        gate.release(blocked);
    });

    QImage picture(4000, 3000, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    const QImage scaled = picture.scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaling.release();
    EXPECT_FALSE(released.load()) << "the scaling waited for the blocked actions";
    EXPECT_EQ(scaled.size(), QSize(1600, 1200));

    opener.join();
    for (QCoro::Task<> &action : actions)
        awaitTask(std::move(action));
}
