/*
 * Computes the checksums of a list of files in sequence and turns them into copyable text.
 * calculate clears the last run's state and starts Run::go, which awaits one digest at a time,
 * moves the count through advance and ends in publish. Results and failures stay in the
 * coroutine's locals until then, and the destructor's stop request ends a run early.
 */
#include "inspect/ChecksumToolModel.h"

#include "core/FileDigests.h"
#include "core/FileItem.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"

#include <QPointer>

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<FileChecksums()> digestAction(QUrl url, std::stop_token stop)
{
    // The lambda owns copies of both values, so it needs nothing from the model while it runs on
    // another thread.
    return [url, stop] { return computeFileChecksums(url, stop); };
}

} // namespace

struct ChecksumToolModel::Run {
    static QCoro::Task<> go(QPointer<ChecksumToolModel> self, QList<QUrl> urls, std::stop_token stop)
    {
        QList<FileChecksums> results;
        QStringList failures;
        int completed = 0;
        for (const QUrl &url : urls) {
            // The model may be destroyed during any await, so `self` is tested again before each
            // use.
            if (stop.stop_requested() || !self)
                co_return;
            try {
                results.append(co_await awaitDetached(digestAction(url, stop)));
            } catch (const CancelledError &) {
                // A cancelled digest ends the whole run and leaves no failure line.
                co_return;
            } catch (const AppError &error) {
                // A failed file still counts as completed: with three files and the second
                // failing, the count goes 1, 2, then 3 in publish.
                failures.append(url.fileName() + QStringLiteral(": ") + error.message());
            }
            if (stop.stop_requested() || !self)
                co_return;
            ++completed;
            // The last count goes out with the results, in one step.
            if (completed < urls.size())
                self->advance(completed);
        }
        if (self)
            self->publish(std::move(results), std::move(failures));
    }
};

ChecksumToolModel::ChecksumToolModel(QList<QUrl> urls, QObject *parent)
    : QObject(parent)
    , m_urls(std::move(urls))
{
}

ChecksumToolModel::ChecksumToolModel(const QList<FileItem> &items, QObject *parent)
    : ChecksumToolModel(urlsOf(items), parent)
{
}

ChecksumToolModel::~ChecksumToolModel()
{
    m_stop.request_stop();
}

void ChecksumToolModel::clearErrorMessage()
{
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    Q_EMIT errorMessageChanged();
}

void ChecksumToolModel::calculate()
{
    if (m_isCalculating)
        return;
    m_results.clear();
    Q_EMIT resultsChanged();
    m_completedCount = 0;
    Q_EMIT completedCountChanged();
    clearErrorMessage();
    m_isCalculating = true;
    Q_EMIT isCalculatingChanged();
    // The flag must be set before this call: with no URLs the coroutine reaches publish, which
    // clears it, before go returns.
    Run::go(this, m_urls, m_stop.get_token());
}

void ChecksumToolModel::advance(int completed)
{
    m_completedCount = completed;
    Q_EMIT completedCountChanged();
}

void ChecksumToolModel::publish(QList<FileChecksums> results, QStringList failures)
{
    // All fields get their final values before the first signal, so no slot sees a half-published
    // run.
    m_completedCount = int(m_urls.size());
    m_results = std::move(results);
    if (!failures.isEmpty())
        m_errorMessage = failures.join(QLatin1Char('\n'));
    m_isCalculating = false;
    Q_EMIT completedCountChanged();
    Q_EMIT resultsChanged();
    if (m_errorMessage)
        Q_EMIT errorMessageChanged();
    Q_EMIT isCalculatingChanged();
}

QString ChecksumToolModel::copyText(const FileChecksums &checksums)
{
    QStringList lines { checksums.url.toLocalFile() };
    for (ChecksumAlgorithm algorithm : allChecksumAlgorithms)
        lines.append(title(algorithm) + QStringLiteral(": ") + checksums.value(algorithm));
    return lines.join(QLatin1Char('\n'));
}

QString ChecksumToolModel::copyAllText() const
{
    QStringList blocks;
    for (const FileChecksums &checksums : m_results)
        blocks.append(copyText(checksums));
    // Blocks have no final line feed, so two here leave exactly one empty line.
    return blocks.join(QStringLiteral("\n\n"));
}
