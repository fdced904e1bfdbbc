/*
 * Supplies gallery pictures by URL, size and revision, from the cache when possible and otherwise
 * by a background decode. The extension picks one of two loaders: raster pictures are decoded
 * directly, and other files go through the thumbnail service. The loader runs on a pool of its
 * own, and the coroutine then puts a successful result into the shared cache.
 */
#include "pane/gallery/GalleryImages.h"

#include "core/SFTPAddress.h"
#include "pane/gallery/GalleryImageCache.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "platform/ThumbnailMaker.h"
#include "platform/ThumbnailService.h"

#include <QThread>
#include <QThreadPool>

#include <functional>

namespace {

// Decodes run on a pool of their own: Qt's painting on the GUI thread hands work to the global
// pool and waits for it, so a burst of filmstrip decodes there would stall the window.
QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        QThreadPool *created
            = newWaitingPool([] { finishPool(decodePool(), int(ThumbnailMaker::decodesAtExit.count())); });
        // Half the processor's threads but at least two: 12 threads give 6 decodes at a time, and
        // 2 threads still give 2.
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return created;
    }();
    return *pool;
}

std::function<QImage()> decoder(const QString &path, int maxPixelSize)
{
    // "photo.HEIC" is decoded directly, while "clip.mp4" goes to the thumbnail service.
    if (galleryImageExtensions().contains(PathNames::extension(path).toLower()))
        return [path, maxPixelSize] { return loadImageSourceThumbnail(path, maxPixelSize); };
    return [path, maxPixelSize] { return loadQuickLookThumbnail(path, maxPixelSize); };
}

} // namespace

const QSet<QString> &galleryImageExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp") };
    return extensions;
}

bool isEditableGalleryImage(const QUrl &url)
{
    if (SFTPAddress::isSFTPURL(url))
        return false;
    // Judged by the name alone; the file is not opened, so true does not promise that it can be
    // decoded.
    return galleryImageExtensions().contains(PathNames::extension(url.path()).toLower());
}

QImage loadImageSourceThumbnail(const QString &path, int maxPixelSize)
{
    return ThumbnailMaker::pictureOf(path, { QSize(maxPixelSize, maxPixelSize) });
}

QImage loadQuickLookThumbnail(const QString &path, int maxPixelSize)
{
    return ThumbnailService::shared().thumbnailOf(path, maxPixelSize).image;
}

QCoro::Task<QImage> loadGalleryImage(QUrl url, int maxPixelSize, qint64 revision)
{
    const QString key = GalleryImageCache::key(url.toString(QUrl::FullyEncoded), maxPixelSize, revision);
    // Null pictures are not stored, so a null result here means that the key is absent.
    if (QImage cached = GalleryImageCache::shared().find(key); !cached.isNull())
        co_return cached;
    if (!url.isLocalFile())
        co_return QImage();
    // The cache is filled after this await, so two requests for one key that overlap both decode,
    // and the later insert replaces the earlier one.
    QImage image = co_await awaitDetached(decodePool(), decoder(url.toLocalFile(), maxPixelSize));
    if (!image.isNull())
        GalleryImageCache::shared().insert(key, image);
    co_return image;
}
