#include "views/settings/PictureThumbnails.h"

#include "platform/BackgroundThreads.h"
#include "platform/DetachedTask.h"
#include "platform/ThumbnailMaker.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace {

// Decoding has a pool of its own: Qt's raster painting on the GUI thread hands parts of its work
// to the global pool and waits for them, so a global pool full of decodes would stall the window.
// Its threads also yield the processor to the window's.
QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        QThreadPool *created
            = newWaitingPool([] { finishPool(decodePool(), int(ThumbnailMaker::decodesAtExit.count())); });
        created->setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2));
        return created;
    }();
    return *pool;
}

} // namespace

struct ThumbnailDecode {
    // Built outside the coroutine: GCC 12 mis-copies a coroutine's parameters captured by a lambda.
    static std::function<QImage()> work(const QString &path, QSize size)
    {
        return [path, size] {
            BackgroundThreads::yieldToForeground();
            return PictureThumbnails::decode(path, size);
        };
    }

    static QCoro::Task<> run(QPointer<PictureThumbnails> owner, PictureThumbnails::Key key)
    {
        auto decode = work(key.path, key.size);
        const QImage image = co_await awaitDetached(decodePool(), std::move(decode));
        if (owner)
            owner->deliver(key, image);
    }
};

PictureThumbnails::PictureThumbnails(QObject *parent)
    : QObject(parent)
{
}

std::optional<QImage> PictureThumbnails::thumbnail(const QString &path, QSize size)
{
    const Key key { path, size };
    const auto found = m_results.constFind(key);
    if (found != m_results.cend())
        return found.value();
    m_results.insert(key, std::nullopt);
    ThumbnailDecode::run(this, key);
    return std::nullopt;
}

void PictureThumbnails::deliver(const Key &key, const QImage &image)
{
    m_results.insert(key, image);
    Q_EMIT ready(key.path, key.size);
}

QImage PictureThumbnails::decode(const QString &path, QSize size)
{
    if (size.isEmpty())
        return {};
    QImage image = ThumbnailMaker::pictureOf(path, { size, Qt::KeepAspectRatioByExpanding });
    if (image.isNull())
        return {};
    const QSize shown = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.copy(QRect(QPoint((shown.width() - size.width()) / 2, (shown.height() - size.height()) / 2), size));
}

#include "moc_PictureThumbnails.cpp"
