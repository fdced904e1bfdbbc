#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

// Small pictures of image files (HEIF too), decoded on the thread pool straight to the size they
// are shown at (JPEG decodes at a fraction of its size, so a 24-megapixel photo costs a few
// milliseconds), and kept while this object lives. A file that cannot be decoded gives a null
// image. Each request is decoded once; results for an object that has gone are dropped. GUI
// thread only.
class PictureThumbnails : public QObject {
    Q_OBJECT
public:
    explicit PictureThumbnails(QObject *parent = nullptr);

    // The picture of `path` covering `size` (device pixels), cut to it; none while it is still
    // being decoded, in which case it is asked for and `ready` follows.
    std::optional<QImage> thumbnail(const QString &path, QSize size);

    // The decoding itself, on any thread: the picture scaled to cover `size`, centred and cut to
    // it, upright; null when the file cannot be decoded.
    static QImage decode(const QString &path, QSize size);

Q_SIGNALS:
    void ready(const QString &path, QSize size);

private:
    struct Key {
        QString path;
        QSize size;
        bool operator==(const Key &other) const { return path == other.path && size == other.size; }
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.path, key.size.width(), key.size.height());
    }
    friend struct ThumbnailDecode;
    void deliver(const Key &key, const QImage &image);

    QHash<Key, std::optional<QImage>> m_results; // none: being decoded
};
