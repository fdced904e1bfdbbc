// GLib first: Qt defines "signals" as a keyword, which GLib's headers use as a name.
#include <gio/gio.h>

#include "platform/ThumbnailCache.h"

#include "platform/AppPaths.h"
#include "platform/GLibPointers.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

namespace {

struct Bucket {
    int pixels;
    const char *folder;
};
constexpr std::array<Bucket, 4> buckets { {
    { 128, "normal" },
    { 256, "large" },
    { 512, "x-large" },
    { 1024, "xx-large" },
} };

const char *folderOf(int bucketPixels)
{
    for (const Bucket &bucket : buckets) {
        if (bucket.pixels == bucketPixels)
            return bucket.folder;
    }
    return buckets.back().folder;
}

// The keys go in plain text chunks (tEXt) right after the header: GLib, which file choosers and
// file managers ask whether a thumbnail is current, reads no other kind, while Qt compresses a
// text longer than 40 bytes (zTXt), as every file URI is.
const QByteArray pngSignatureAndHeaderType("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
constexpr qsizetype pngHeaderEnd = 8 + 4 + 4 + 13 + 4;

QByteArray pngTextChunk(const QByteArray &key, const QByteArray &text)
{
    const QByteArray typeAndData = "tEXt" + key + '\0' + text;
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(typeAndData.size() - 4), chunk.data());
    chunk += typeAndData;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(typeAndData.constData()),
                     uInt(typeAndData.size()))),
        crc.data());
    return chunk + crc;
}

// The failure marks of this program, apart from those of other thumbnailers.
const QString failureFolder = QStringLiteral("fail/corvalent");

QString entryName(const QString &path)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(ThumbnailCache::fileURI(path).toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

bool isInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Makes each missing folder from `base` down to `folder` (which lies inside it), mode 0700.
bool makePrivateFolders(const QString &base, const QString &folder)
{
    QDir().mkpath(QFileInfo(base).absolutePath());
    QString current = base;
    const QStringList parts = folder.mid(base.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (::mkdir(NativeNames::encode(current).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        if (::mkdir(NativeNames::encode(current).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

ThumbnailCache::ThumbnailCache(QString root)
    : m_root(QDir::cleanPath(std::move(root)))
{
}

QString ThumbnailCache::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

std::optional<int> ThumbnailCache::bucketFor(int pixelSize)
{
    for (const Bucket &bucket : buckets) {
        if (pixelSize <= bucket.pixels)
            return bucket.pixels;
    }
    return std::nullopt;
}

QString ThumbnailCache::fileURI(const QString &path)
{
    GError *error = nullptr;
    const GCharPtr uri(g_filename_to_uri(NativeNames::encode(path).constData(), nullptr, &error));
    if (error)
        g_error_free(error);
    return uri ? QString::fromUtf8(uri.get()) : QString();
}

QString ThumbnailCache::thumbnailPath(const QString &path, int bucketPixels) const
{
    return m_root + QLatin1Char('/') + QLatin1String(folderOf(bucketPixels)) + QLatin1Char('/') + entryName(path);
}

QString ThumbnailCache::failurePath(const QString &path) const
{
    return m_root + QLatin1Char('/') + failureFolder + QLatin1Char('/') + entryName(path);
}

bool ThumbnailCache::keepsThumbnailsOf(const QString &path) const
{
    if (isInside(path, m_root) || isInside(path, QDir::cleanPath(AppPaths::privateTempBaseLocation())))
        return false;
    return !isInsideUnlockedVault(path);
}

bool ThumbnailCache::isInsideUnlockedVault(const QString &path)
{
    // Each FUSE mount has a device number of its own, so the device of the file the path leads to
    // names its mount, whichever links the path takes.
    struct stat info { };
    if (::stat(NativeNames::encode(path).constData(), &info) != 0)
        return false;
    const MountTable table = MountTable::read();
    for (const MountEntry &entry : table.entries()) {
        if (entry.fileSystemType == QLatin1String("fuse.gocryptfs") && entry.major == major(info.st_dev)
            && entry.minor == minor(info.st_dev))
            return true;
    }
    return false;
}

std::optional<QImage> ThumbnailCache::find(const Source &source, int pixelSize) const
{
    const std::optional<int> wanted = bucketFor(pixelSize);
    if (!wanted)
        return std::nullopt;
    for (const Bucket &bucket : buckets) {
        if (bucket.pixels < *wanted)
            continue;
        std::optional<QImage> image = readValid(thumbnailPath(source.path, bucket.pixels), source);
        if (!image)
            continue;
        if (image->width() > pixelSize || image->height() > pixelSize)
            *image = image->scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    return std::nullopt;
}

void ThumbnailCache::store(const Source &source, int bucketPixels, const QImage &image) const
{
    write(thumbnailPath(source.path, bucketPixels), source, image);
}

bool ThumbnailCache::hasFailureMark(const Source &source) const
{
    return readValid(failurePath(source.path), source).has_value();
}

void ThumbnailCache::markFailed(const Source &source) const
{
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    write(failurePath(source.path), source, mark);
}

std::optional<QImage> ThumbnailCache::readValid(const QString &file, const Source &source) const
{
    // Decoded whole: Qt's reader cannot name keys that hold ":" before the pixels. An entry is at
    // most 1024 pixels, and a stale one is rare.
    QImage image(file, "png");
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != fileURI(source.path)
        || image.text(QStringLiteral("Thumb::MTime")) != QString::number(source.modified))
        return std::nullopt;
    // Optional in the format; when present it also catches a change within the same second.
    const QString size = image.text(QStringLiteral("Thumb::Size"));
    if (!size.isEmpty() && size != QString::number(source.size))
        return std::nullopt;
    return image;
}

void ThumbnailCache::write(const QString &file, const Source &source, const QImage &image) const
{
    const QString folder = QFileInfo(file).path();
    if (!makePrivateFolders(m_root, folder))
        return;
    QByteArray pattern = NativeNames::encode(file) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data()); // O_EXCL, mode 0600
    if (fd < 0)
        return;
    bool written = false;
    {
        QFile out;
        if (out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            // Fast zlib level: a thumbnail is small and made often; a few percent of bytes matter less.
            writer.setQuality(80);
            if (writer.write(image) && png.startsWith(pngSignatureAndHeaderType)) {
                png.insert(pngHeaderEnd,
                    pngTextChunk("Thumb::URI", fileURI(source.path).toLatin1())
                        + pngTextChunk("Thumb::MTime", QByteArray::number(qint64(source.modified)))
                        + pngTextChunk("Thumb::Size", QByteArray::number(source.size))
                        + pngTextChunk("Software", "Corvalent"));
                written = out.write(png) == png.size() && out.flush();
            }
        } else {
            ::close(fd);
        }
    }
    if (!written || ::rename(pattern.constData(), NativeNames::encode(file).constData()) != 0)
        ::unlink(pattern.constData());
}
