#include "platform/ThumbnailService.h"

#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

namespace {

// Built outside the coroutine: GCC 12 mis-copies a coroutine's parameters captured by a lambda.
std::function<Thumbnail()> work(
    const ThumbnailService *service, const QString &path, int pixelSize, const ThumbnailService::Cancel &cancel)
{
    return [service, path, pixelSize, cancel] {
        if ((cancel && *cancel) || service->isClosing())
            return Thumbnail::failure(QStringLiteral("No longer wanted"));
        return service->thumbnailOf(path, pixelSize);
    };
}

QImage fittedInto(QImage image, int pixelSize)
{
    if (image.width() <= pixelSize && image.height() <= pixelSize)
        return image;
    return image.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ThumbnailService::ThumbnailService()
    : ThumbnailService(Options())
{
}

ThumbnailService::ThumbnailService(Options options)
    : m_cache(std::move(options.cacheRoot))
    , m_tools(std::move(options.tools))
{
    // Half the cores: thumbnails fill in while the user browses, and the window keeps the rest.
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount() / 2));
}

ThumbnailService::~ThumbnailService()
{
    finishWork();
}

void ThumbnailService::finishWork()
{
    // What has not started answers at once: a grid scrolled through thousands of files must not
    // hold the exit until each of them is made.
    m_closing = true;
    m_pool.waitForDone();
}

ThumbnailService &ThumbnailService::shared()
{
    static ThumbnailService service;
    // Finished as the application ends, before the program's statics go: a thumbnail still being
    // made then would reach Qt's image plug-ins as they are torn down.
    [[maybe_unused]] static const bool finishedAtExit = (qAddPostRoutine([] { shared().finishWork(); }), true);
    return service;
}

QCoro::Task<Thumbnail> ThumbnailService::thumbnail(const QUrl &url, int pixelSize, Cancel cancel)
{
    if (!url.isLocalFile())
        co_return Thumbnail::failure(QStringLiteral("Only local files have thumbnails"));
    // Answered here, by the name alone: a grid asks for every tile it paints, and handing each
    // text file of a large folder to the pool only to be turned away costs the GUI thread a
    // thread wake-up per tile.
    if (pixelSize < 1 || !ThumbnailMaker::hasThumbnailKind(url.toLocalFile()))
        co_return Thumbnail::failure(QStringLiteral("This kind of file has no thumbnail"));
    auto job = work(this, url.toLocalFile(), pixelSize, cancel);
    co_return co_await awaitDetached(m_pool, std::move(job));
}

Thumbnail ThumbnailService::thumbnailOf(const QString &path, int pixelSize) const
{
    if (pixelSize < 1 || !ThumbnailMaker::hasThumbnailKind(path))
        return Thumbnail::failure(QStringLiteral("This kind of file has no thumbnail"));
    UniqueFd file;
    try {
        file = FileAccess::openForReading(path);
    } catch (const AppError &error) {
        return Thumbnail::failure(error.message());
    }
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        return Thumbnail::failure(QStringLiteral("The file could not be examined"));
    const ThumbnailCache::Source source { QFileInfo(path).absoluteFilePath(), info.st_mtime, qint64(info.st_size) };
    const std::optional<int> bucket = ThumbnailCache::bucketFor(pixelSize);
    const bool cached = bucket && m_cache.keepsThumbnailsOf(source.path);
    if (cached) {
        if (std::optional<QImage> found = m_cache.find(source, pixelSize))
            return { std::move(*found), {} };
        if (m_cache.hasFailureMark(source))
            return Thumbnail::failure(QStringLiteral("No thumbnail could be made of this file"));
    }
    ThumbnailMaker::Result made = ThumbnailMaker::make(path, file, cached ? *bucket : pixelSize, m_tools);
    if (cached && made.outcome == ThumbnailMaker::Outcome::made)
        m_cache.store(source, *bucket, made.thumbnail.image);
    else if (cached && made.outcome == ThumbnailMaker::Outcome::undecodable)
        m_cache.markFailed(source);
    if (!made.thumbnail.image.isNull())
        made.thumbnail.image = fittedInto(std::move(made.thumbnail.image), pixelSize);
    return std::move(made.thumbnail);
}
