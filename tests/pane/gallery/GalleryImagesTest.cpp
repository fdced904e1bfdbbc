/*
 * Checks how the gallery loads pictures for a URL, a pixel bound and a revision, and how its
 * memory cache keeps them. A load answers from the shared cache when the key is known, and
 * otherwise decodes the file, scales it to the bound and stores the result. Failures give a null
 * image and are not stored. Each file lives in its own temporary folder, which keeps the tests'
 * keys apart in that shared cache; the eviction test uses small caches of its own.
 */
#include "pane/gallery/GalleryImages.h"

#include "pane/gallery/GalleryImageCache.h"
#include "support/HeifFixtures.h"
#include "support/TestSupport.h"

#include "GalleryFixtures.h"

#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace GalleryFixtures;

namespace {

QImage load(const QString &path, int size, qint64 revision)
{
    return awaitTask(loadGalleryImage(QUrl::fromLocalFile(path), size, revision));
}

QString cacheKey(const QString &path, int size, qint64 revision)
{
    // The key must be built from the same URL form as the loader uses. With another form, the
    // checks that an entry is absent would pass whatever the cache held.
    return GalleryImageCache::key(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), size, revision);
}

} // namespace

TEST(GalleryImages, PicturesAreBoundedByTheirLongerSideAndCachedPerSizeAndRevision)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("wide.PNG"));
    ASSERT_TRUE(fourColours(3000, 1000).save(path, "PNG"));

    const QImage preview = load(path, galleryPreviewPixelSize, 7);
    // The longer side shrinks from 3000 to 1400, and the shorter to 1000 x 1400 / 3000 = 466.7,
    // cut down to 466. The thumbnail's 73.3 becomes 73 in the same way.
    EXPECT_EQ(preview.size(), QSize(1400, 466));
    EXPECT_EQ(quadrants(preview), QList<QColor>({ red, green, blue, yellow }));
    EXPECT_EQ(load(path, galleryThumbnailPixelSize, 7).size(), QSize(220, 73));
    EXPECT_TRUE(GalleryImageCache::shared().contains(cacheKey(path, 1400, 7)));
    EXPECT_TRUE(GalleryImageCache::shared().contains(cacheKey(path, 220, 7)));

    // The revision stands for the file's state: the same key answers from memory, a new one reads.
    QFile::remove(path);
    // The file is gone by now, so this picture can only come from the cache.
    EXPECT_EQ(load(path, galleryPreviewPixelSize, 7), preview);
    EXPECT_TRUE(load(path, galleryPreviewPixelSize, 8).isNull());

    // A small picture is not enlarged.
    const QString small = tree.path(QStringLiteral("small.bmp"));
    ASSERT_TRUE(fourColours(100, 60).save(small, "BMP"));
    EXPECT_EQ(load(small, galleryPreviewPixelSize, 1).size(), QSize(100, 60));
}

TEST(GalleryImages, AFailedDecodeLeavesNoEntryAndIsTriedAgain)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("broken.png"), "not a picture");
    EXPECT_TRUE(load(path, galleryThumbnailPixelSize, 1).isNull());
    EXPECT_FALSE(GalleryImageCache::shared().contains(cacheKey(path, galleryThumbnailPixelSize, 1)));
    // The same path gets a real picture while the revision stays 1, so a remembered failure would
    // still answer with a null image below.
    ASSERT_TRUE(fourColours(50, 50).save(path, "PNG"));
    EXPECT_EQ(load(path, galleryThumbnailPixelSize, 1).size(), QSize(50, 50));
}

TEST(GalleryImages, EveryRasterFormatOfTheSetThatQtReadsIsDecoded)
{
    TempTree tree;
    const QString source = tree.path(QStringLiteral("source.png"));
    ASSERT_TRUE(fourColours(300, 200).save(source, "PNG"));
    // Written by ImageMagick, an encoder of its own.
    for (const char *format : { "jpg", "png", "gif", "bmp", "tif", "tiff", "webp" }) {
        const QString path = tree.path(QStringLiteral("photo.") + QLatin1String(format));
        // ImageMagick picks the format from the extension of the second path.
        ASSERT_TRUE(convert({ source, path })) << format;
        const QImage image = load(path, galleryThumbnailPixelSize, 1);
        // 300 x 200 scaled to 220 wide gives 146.7 rows, cut down to 146.
        EXPECT_EQ(image.size(), QSize(220, 146)) << format;
        // Sampling the centres and snapping each channel hides the noise of the lossy formats and
        // the blur where the colours meet.
        EXPECT_EQ(quadrants(image), QList<QColor>({ red, green, blue, yellow })) << format;
    }
    // Vector pictures render at the size asked for.
    const QString svg = tree.writeFile(QStringLiteral("shape.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>"
        "<rect width='400' height='200' fill='#00f'/></svg>");
    EXPECT_EQ(load(svg, galleryThumbnailPixelSize, 1).size(), QSize(220, 110));
}

// Phones' photos: decoded by libheif, upright by the camera's tag or by the file's own rotation
// (never both), whole when stored as a grid, and tried again after a failure like any picture.
TEST(GalleryImages, HEICPhotosAreDecodedUprightAndWhole)
{
    TempTree tree;
    const QString sideways = tree.path(QStringLiteral("IMG_0001.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(sideways, fourColours(1600, 800), 6));
    const QImage preview = load(sideways, galleryPreviewPixelSize, 1);
    // Upright the picture is 800 x 1600, so the height is the side that is bounded: 1600 becomes
    // 1400 and 800 becomes 700.
    EXPECT_EQ(preview.size(), QSize(700, 1400));
    EXPECT_EQ(quadrants(preview), QList<QColor>({ blue, red, yellow, green }));
    const QImage thumbnail = load(sideways, galleryThumbnailPixelSize, 1);
    EXPECT_EQ(thumbnail.size(), QSize(110, 220));
    EXPECT_EQ(quadrants(thumbnail), QList<QColor>({ blue, red, yellow, green }));

    QFile file(sideways);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString phone = tree.writeFile(QStringLiteral("phone.heic"), HeifFixtures::withRotation(file.readAll(), 3));
    // This file has the tag and its own rotation. Obeying both would turn it by 180 degrees and
    // give yellow blue / green red.
    EXPECT_EQ(quadrants(load(phone, galleryThumbnailPixelSize, 1)), QList<QColor>({ blue, red, yellow, green }));

    const QString grid = tree.path(QStringLiteral("strip.heif"));
    ASSERT_TRUE(HeifFixtures::encode(grid, fourColours(240, 60)));
    // 240 x 60 scaled to 220 wide is 55 high. A picture missing part of its width would have other
    // proportions.
    EXPECT_EQ(load(grid, galleryThumbnailPixelSize, 1).size(), QSize(220, 55));

    // Dropping the last 30 bytes leaves the start of the file intact, so the failure comes from
    // incomplete data, not from an unknown type.
    const QString cut = tree.writeFile(QStringLiteral("cut.heic"), tree.read(QStringLiteral("strip.heif")).chopped(30));
    EXPECT_TRUE(load(cut, galleryThumbnailPixelSize, 1).isNull());
    EXPECT_FALSE(GalleryImageCache::shared().contains(cacheKey(cut, galleryThumbnailPixelSize, 1)));
}

TEST(GalleryImages, TheOrientationTagIsApplied)
{
    TempTree tree;
    const QString photo = tree.writeFile(QStringLiteral("sideways.JPG"), jpegWithOrientation(fourColours(400, 200), 6));
    // Makes sure Qt recognises the tag in the fixture, so that a wrong result below points at the
    // loader.
    ASSERT_EQ(QImageReader(photo).transformation(), QImageIOHandler::TransformationRotate90);
    const QImage image = load(photo, galleryThumbnailPixelSize, 1);
    EXPECT_EQ(image.size(), QSize(110, 220));
    EXPECT_EQ(quadrants(image), QList<QColor>({ blue, red, yellow, green }));
}

TEST(GalleryImages, OnlyLocalRasterPicturesAreEditable)
{
    // The extension decides regardless of case, but only for local files: the remote rows have
    // raster extensions and are still refused. QUrl lowercases the scheme, so SFTP and sftp are
    // treated alike.
    const std::pair<const char *, bool> cases[] = {
        { "file:///p/a.png", true },
        { "file:///p/a.WEBP", true },
        { "file:///p/a.tif", true },
        { "file:///p/a.heif", true },
        { "file:///p/a.svg", false },
        { "file:///p/a.pdf", false },
        { "file:///p/a.mov", false },
        { "sftp://ann@example.org/p/a.png", false },
        { "SFTP://ann@example.org/p/a.jpg", false },
    };
    for (const auto &[url, editable] : cases)
        EXPECT_EQ(isEditableGalleryImage(QUrl(QString::fromLatin1(url))), editable) << url;
}

TEST(GalleryImages, APipeNamedLikeAPictureIsNotWaitedOn)
{
    TempTree tree;
    const QString pipe = tree.path(QStringLiteral("stream.png"));
    // An ordinary open for reading on a pipe without a writer blocks until one appears, so the
    // loader has to give up on it despite its picture name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(load(pipe, galleryPreviewPixelSize, 1).isNull());
}

TEST(GalleryImages, RemoteURLsAreNeverRead)
{
    EXPECT_TRUE(awaitTask(loadGalleryImage(QUrl(QStringLiteral("sftp://ann@127.0.0.1:1/p/a.png")), 220, 1)).isNull());
}

TEST(GalleryImageCache, TheLeastRecentlyUsedPictureGoesFirstAtEitherLimit)
{
    // The pixels are never set, because the cache tests depend only on the size: 10 x 10 x 4
    // bytes.
    const QImage small(10, 10, QImage::Format_RGB32); // 400 bytes
    // At most 3 entries; the byte limit is far out of reach, so only the count can push a picture
    // out.
    GalleryImageCache byCount(3, 1'000'000);
    for (const char *key : { "a", "b", "c" })
        byCount.insert(QString::fromLatin1(key), small);
    EXPECT_FALSE(byCount.find(QStringLiteral("a")).isNull()); // a is now the newest
    // The find above made b the oldest entry, so b makes room for d. In plain insertion order it
    // would have been a.
    byCount.insert(QStringLiteral("d"), small);
    EXPECT_EQ(byCount.count(), 3);
    EXPECT_FALSE(byCount.contains(QStringLiteral("b")));
    EXPECT_TRUE(byCount.contains(QStringLiteral("a")) && byCount.contains(QStringLiteral("d")));

    // Here the count limit is out of reach and the bytes decide: a third picture would make 1200
    // of 1000, so a goes and 800 remain.
    GalleryImageCache byBytes(100, 1000);
    byBytes.insert(QStringLiteral("a"), small);
    byBytes.insert(QStringLiteral("b"), small);
    byBytes.insert(QStringLiteral("c"), small);
    EXPECT_EQ(byBytes.count(), 2);
    EXPECT_EQ(byBytes.bytes(), 800);
    EXPECT_FALSE(byBytes.contains(QStringLiteral("a")));
    // Larger than the whole limit: not kept, and nothing else is pushed out for it.
    byBytes.insert(QStringLiteral("huge"), QImage(100, 100, QImage::Format_RGB32));
    // The huge picture takes 100 x 100 x 4 = 40000 bytes. Evicting others to make room would empty
    // the cache and still not fit it.
    EXPECT_FALSE(byBytes.contains(QStringLiteral("huge")));
    EXPECT_EQ(byBytes.count(), 2);
    // Replacing an entry counts its bytes once.
    byBytes.insert(QStringLiteral("b"), small);
    // Without taking off the old 400 bytes first, the total would reach 1200 and push out a
    // picture for no reason.
    EXPECT_EQ(byBytes.bytes(), 800);
}
