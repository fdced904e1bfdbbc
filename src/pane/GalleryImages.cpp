/*
 * Makes gallery thumbnails: `loadGalleryImage` looks in the shared cache and, on a miss for a
 * local file, awaits a detached decode and caches the picture. `decoder` chooses the loader by
 * extension, and both loaders end in the same `QImageReader` code. A null image stands for failure
 * and is not cached, so the next request tries again.
 */
#include "pane/GalleryImages.h"

#include "core/SFTPAddress.h"
#include "pane/GalleryImageCache.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"

#include <QImageReader>

#include <functional>

namespace {

std::function<QImage()> decoder(const QString &path, int maxPixelSize)
{
    // Both functions hold the path by value, because they run after this call has returned.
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
    // The set holds lower-case extensions, so "PNG" must be lowered before the lookup.
    return galleryImageExtensions().contains(PathNames::extension(url.path()).toLower());
}

QImage loadImageSourceThumbnail(const QString &path, int maxPixelSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The stored size: a quarter turn swaps the sides, but the longer one stays the longer one.
    const QSize size = reader.size();
    // Only shrinks: with a limit of 400, 4000×3000 is read as 400×300 and 200×100 stays as it is.
    // The size must be set before `read`.
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixelSize)
        reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    return reader.read();
}

QImage loadQuickLookThumbnail(const QString &path, int maxPixelSize)
{
    // Vector pictures render through Qt's SVG reader at the size asked for; videos and PDFs have
    // no picture here yet and keep their tile.
    return loadImageSourceThumbnail(path, maxPixelSize);
}

QCoro::Task<QImage> loadGalleryImage(QUrl url, int maxPixelSize, qint64 revision)
{
    // Size and revision are part of the key, so a new revision misses the older picture.
    const QString key = GalleryImageCache::key(url.toString(QUrl::FullyEncoded), maxPixelSize, revision);
    if (QImage cached = GalleryImageCache::shared().find(key); !cached.isNull())
        co_return cached;
    // Placed after the lookup, so a picture already cached for a remote address is still returned.
    if (!url.isLocalFile())
        co_return QImage();
    QImage image = co_await awaitDetached(decoder(url.toLocalFile(), maxPixelSize));
    if (!image.isNull())
        GalleryImageCache::shared().insert(key, image);
    co_return image;
}
