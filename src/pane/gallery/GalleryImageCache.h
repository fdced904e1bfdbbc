#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// The gallery's pictures in memory, by key (URL text | pixel size | revision). Bounded by both a
// count and the pictures' bytes: the oldest entry goes first (least recently used) once either
// limit would be passed. A picture larger than the whole byte limit is not kept. GUI thread only.
class GalleryImageCache {
public:
    static constexpr qsizetype defaultCountLimit = 180;
    static constexpr qint64 defaultByteLimit = qint64(256) * 1024 * 1024;

    explicit GalleryImageCache(qsizetype countLimit = defaultCountLimit, qint64 byteLimit = defaultByteLimit);

    // The one cache of the process, created on first use.
    static GalleryImageCache &shared();

    // The picture under `key`, made the most recently used; null when absent.
    QImage find(const QString &key);
    void insert(const QString &key, const QImage &image);
    bool contains(const QString &key) const { return m_images.contains(key); }
    qsizetype count() const { return m_images.size(); }
    qint64 bytes() const { return m_bytes; }

    static QString key(const QString &urlText, int maxPixelSize, qint64 revision);

private:
    void remove(const QString &key);

    const qsizetype m_countLimit;
    const qint64 m_byteLimit;
    QHash<QString, QImage> m_images;
    QList<QString> m_order; // least recently used first; short, so moving a key is cheap
    qint64 m_bytes = 0;
};
