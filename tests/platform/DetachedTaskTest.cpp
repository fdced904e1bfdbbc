#include "platform/DetachedTask.h"

#include "platform/AppError.h"
#include "support/TestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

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
