/*
 * Holds decoded pictures in a hash, with a separate list for the order of use and a running byte
 * total. The three must change together: `insert` adds to them, and `remove` takes an entry out of
 * them for both replacement and eviction.
 */
#include "pane/gallery/GalleryImageCache.h"

GalleryImageCache::GalleryImageCache(qsizetype countLimit, qint64 byteLimit)
    : m_countLimit(countLimit)
    , m_byteLimit(byteLimit)
{
}

GalleryImageCache &GalleryImageCache::shared()
{
    static GalleryImageCache cache;
    return cache;
}

QString GalleryImageCache::key(const QString &urlText, int maxPixelSize, qint64 revision)
{
    return urlText + QLatin1Char('|') + QString::number(maxPixelSize) + QLatin1Char('|') + QString::number(revision);
}

QImage GalleryImageCache::find(const QString &key)
{
    const auto found = m_images.constFind(key);
    if (found == m_images.cend())
        return {};
    m_order.removeOne(key);
    m_order.append(key);
    return *found;
}

void GalleryImageCache::insert(const QString &key, const QImage &image)
{
    // The old entry goes first, so it neither counts against the limits nor leaves its key in the
    // order twice.
    remove(key);
    const qint64 size = image.sizeInBytes();
    if (image.isNull() || size > m_byteLimit || m_countLimit < 1)
        return;
    while (!m_order.isEmpty() && (m_images.size() >= m_countLimit || m_bytes + size > m_byteLimit))
        remove(m_order.first());
    m_images.insert(key, image);
    m_order.append(key);
    m_bytes += size;
}

void GalleryImageCache::remove(const QString &key)
{
    const auto found = m_images.constFind(key);
    if (found == m_images.cend())
        return;
    // Subtracted before the erase, which makes `found` invalid.
    m_bytes -= found->sizeInBytes();
    m_images.erase(found);
    m_order.removeOne(key);
}
