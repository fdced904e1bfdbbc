/*
 * Checks what PhotoMetadata::read extracts from picture files and how the values are turned into
 * text. Most files are made on the spot: pictureFile writes a plain picture,
 * PhotoFixtures::writeExifTags adds tags to it, and the result is read back and compared field by
 * field. The later tests call the formatting and conversion helpers directly with edge values.
 * Expected texts depend on the locale, so tests that compare formatted numbers hold a LocaleScope
 * while they run.
 */
#include "core/PhotoMetadata.h"

#include "support/PhotoFixtures.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <functional>
#include <sys/stat.h>

namespace {

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed write the path is still returned, and the caller's own check fails as well.
QString pictureFile(TempTree &tree, const QString &name, QSize size, const char *format)
{
    const QString path = tree.path(name);
    EXPECT_TRUE(PhotoFixtures::writePicture(path, size, format));
    return path;
}

} // namespace

TEST(PhotoMetadata, ReadsTheCameraDataOfATaggedPhoto)
{
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    TempTree tree;
    const QString path = pictureFile(tree, QStringLiteral("beach.jpg"), { 640, 480 }, "jpg");
    PhotoFixtures::writeExifTags(path, [](Exiv2::ExifData &exif) {
        exif["Exif.Image.Make"] = std::string("Acme");
        exif["Exif.Image.Model"] = std::string("Acme Z9");
        // The blanks around the name must be trimmed from the result.
        exif["Exif.Photo.LensModel"] = std::string("  Acme 50mm f/1.8  ");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2023:07:14 18:05:09");
        // Differs from DateTimeOriginal on purpose: the result must be the capture date, with this
        // one only as a fallback.
        exif["Exif.Image.DateTime"] = std::string("2024:01:01 00:00:00");
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        // The tag is present but holds no value, so reading its first element without a check
        // would go wrong. The expected result is no ISO speed at all.
        Exiv2::UShortValue noSpeeds;
        exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &noSpeeds);
    });
    const std::optional<PhotoMetadata> metadata = PhotoMetadata::read(path);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->pixelWidth, 640);
    EXPECT_EQ(metadata->pixelHeight, 480);
    // Maker and model are joined as they stand, with no attempt to drop the maker's name that the
    // model repeats.
    EXPECT_EQ(metadata->camera, QStringLiteral("Acme Acme Z9"));
    EXPECT_EQ(metadata->lens, QStringLiteral("Acme 50mm f/1.8"));
    EXPECT_EQ(metadata->exposure, QStringLiteral("1/250 s"));
    EXPECT_EQ(metadata->aperture, QStringLiteral("f/1.8"));
    EXPECT_EQ(metadata->focalLength, QStringLiteral("50 mm"));
    EXPECT_EQ(metadata->iso, std::nullopt);
    EXPECT_EQ(metadata->dateTaken, QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9)));

    // The same through the loader, off the GUI thread.
    EXPECT_EQ(awaitTask(loadPhotoMetadata(QUrl::fromLocalFile(path))), metadata);
}

// Each case spoils or varies one field and checks that field alone, while the ASSERT on the whole
// result shows that a bad tag does not make the picture unreadable.
TEST(PhotoMetadata, TakesEachFieldOnItsOwn)
{
    TempTree tree;
    // `write` sets the tags on a fresh picture and `check` looks at what was read back, so a new
    // case needs only one more row.
    struct Case {
        const char *name;
        std::function<void(Exiv2::ExifData &)> write;
        std::function<void(const PhotoMetadata &)> check;
    };
    const QList<Case> cases {
        { "blank capture date falls back to the TIFF date",
            [](Exiv2::ExifData &exif) {
                // A tag holding only blanks counts as missing, so the reader goes on to the TIFF
                // date.
                exif["Exif.Photo.DateTimeOriginal"] = std::string("   ");
                exif["Exif.Image.DateTime"] = std::string("2021:02:03 04:05:06");
            },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.dateTaken, QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6))); } },
        { "a date in another form is no date",
            [](Exiv2::ExifData &exif) { exif["Exif.Photo.DateTimeOriginal"] = std::string("14/07/2023"); },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.dateTaken, std::nullopt); } },
        { "a blank maker leaves the model",
            [](Exiv2::ExifData &exif) {
                exif["Exif.Image.Make"] = std::string("   ");
                exif["Exif.Image.Model"] = std::string("Z9");
            },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.camera, QStringLiteral("Z9")); } },
        { "blank maker and model give no camera",
            [](Exiv2::ExifData &exif) {
                exif["Exif.Image.Make"] = std::string(" ");
                exif["Exif.Image.Model"] = std::string("  ");
            },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.camera, std::nullopt); } },
        { "the first ISO speed of the list",
            [](Exiv2::ExifData &exif) {
                Exiv2::UShortValue speeds;
                speeds.read("200 400");
                exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &speeds);
            },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.iso, QStringLiteral("200")); } },
        { "an ISO speed stored as text is no ISO speed",
            [](Exiv2::ExifData &exif) {
                // Added as an AsciiValue so that the tag is stored as text. The content would pass
                // as a number; it is the stored type that rules it out.
                Exiv2::AsciiValue speed("200");
                exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &speed);
            },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.iso, std::nullopt); } },
        { "an f-number stored as text is no aperture",
            [](Exiv2::ExifData &exif) {
                Exiv2::AsciiValue number("8");
                exif.add(Exiv2::ExifKey("Exif.Photo.FNumber"), &number);
            },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.aperture, std::nullopt); } },
        { "a long exposure in seconds",
            [](Exiv2::ExifData &exif) { exif["Exif.Photo.ExposureTime"] = Exiv2::URational(4, 5); },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.exposure, QStringLiteral("0.8 s")); } },
        { "a zero denominator gives no exposure",
            [](Exiv2::ExifData &exif) { exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 0); },
            [](const PhotoMetadata &m) { EXPECT_EQ(m.exposure, std::nullopt); } },
    };
    // Needed for the "0.8 s" case, since a locale with a decimal comma would give "0,8 s".
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    int index = 0;
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // A new file for each case keeps the tags of one case from reaching the next.
        const QString path = pictureFile(tree, QStringLiteral("%1.jpg").arg(index++), { 30, 20 }, "jpg");
        PhotoFixtures::writeExifTags(path, item.write);
        const std::optional<PhotoMetadata> metadata = PhotoMetadata::read(path);
        ASSERT_TRUE(metadata);
        item.check(*metadata);
    }
}

TEST(PhotoMetadata, APictureWithoutCameraDataGivesItsSizeOnly)
{
    TempTree tree;
    const std::optional<PhotoMetadata> metadata
        = PhotoMetadata::read(pictureFile(tree, QStringLiteral("plain.png"), { 321, 123 }, "png"));
    ASSERT_TRUE(metadata);
    // Comparing whole objects, with only the size set in the expected one, also shows that no
    // other compared field was filled in.
    PhotoMetadata expected;
    expected.pixelWidth = 321;
    expected.pixelHeight = 123;
    EXPECT_EQ(*metadata, expected);
}

// HEIF photos as libheif writes them: a picture less than 64 pixels high is stored as a grid of
// 64-pixel tiles, and its items are then placed through base offsets.
TEST(PhotoMetadata, ReadsTheCameraDataAndWholeSizeOfHeifPhotos)
{
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    TempTree tree;
    // Writes a JPEG, tags it if asked and converts it with heif-enc, which must be installed at
    // /usr/bin. QProcess::execute returns a negative value when the program cannot start or
    // crashes, so the comparison with 0 catches that too.
    const auto heif = [&](const QString &name, QSize size, bool tagged) {
        const QString jpeg = pictureFile(tree, name + QStringLiteral(".jpg"), size, "jpg");
        if (tagged) {
            PhotoFixtures::writeExifTags(jpeg, [](Exiv2::ExifData &exif) {
                exif["Exif.Image.Make"] = std::string("Acme");
                exif["Exif.Image.Model"] = std::string("Acme Z9");
                exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
                exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
            });
        }
        const QString path = tree.path(name + QStringLiteral(".heic"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/heif-enc"), { jpeg, QStringLiteral("-o"), path }), 0);
        return path;
    };
    // A height of 50 is below 64 and gives the grid layout, while 200 by 150 gives a single
    // picture. The untagged grid shows that missing camera data does not cost the size.
    const struct {
        const char *name;
        QSize size;
        bool tagged;
    } cases[] = {
        { "grid", { 120, 50 }, true },
        { "single", { 200, 150 }, true },
        { "untagged-grid", { 120, 50 }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PhotoMetadata> metadata
            = PhotoMetadata::read(heif(QLatin1String(c.name), c.size, c.tagged));
        ASSERT_TRUE(metadata);
        // For a grid this must be 120 by 50, the size of the whole picture and not that of a
        // 64-pixel tile.
        EXPECT_EQ(QSize(metadata->pixelWidth, metadata->pixelHeight), c.size);
        EXPECT_EQ(metadata->camera, c.tagged ? std::optional(QStringLiteral("Acme Acme Z9")) : std::nullopt);
        EXPECT_EQ(metadata->exposure, c.tagged ? std::optional(QStringLiteral("1/250 s")) : std::nullopt);
        EXPECT_EQ(metadata->aperture, c.tagged ? std::optional(QStringLiteral("f/1.8")) : std::nullopt);
    }

    // The EXIF item is the file's last part: cut off, it gives no camera data, and nothing else.
    QFile cut(tree.path(QStringLiteral("grid.heic")));
    ASSERT_TRUE(cut.resize(cut.size() - 20));
    const std::optional<PhotoMetadata> damaged = PhotoMetadata::read(cut.fileName());
    // Accepts either outcome, no metadata at all or metadata without a camera; what matters is
    // that the cut data is not reported as a camera.
    EXPECT_FALSE(damaged && damaged->camera);
}

TEST(PhotoMetadata, GivesNoneForWhatIsNoReadablePicture)
{
    TempTree tree;
    // Named like a photo, but opening a pipe for reading normally waits for a writer. If the
    // reader did that, the test would hang here rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("waiting.jpg"))).constData(), 0600), 0);
    // Covers content that is no picture, a file with only the opening bytes of a JPEG, an empty
    // file, a pipe, a missing path and a folder. The name alone must not be enough.
    const QStringList paths {
        tree.writeFile(QStringLiteral("notes.txt"), "not a picture"),
        tree.writeFile(QStringLiteral("fake.jpg"), "\xff\xd8\xff not really"),
        tree.writeFile(QStringLiteral("empty.png")),
        tree.path(QStringLiteral("waiting.jpg")),
        tree.path(QStringLiteral("missing.jpg")),
        tree.makeFolder(QStringLiteral("folder.jpg")),
    };
    for (const QString &path : paths)
        EXPECT_EQ(PhotoMetadata::read(path), std::nullopt) << path.toStdString();
    // The URL is not a local file, so the loader gives no metadata for it.
    EXPECT_EQ(awaitTask(loadPhotoMetadata(QUrl(QStringLiteral("sftp://u@example.org/beach.jpg")))), std::nullopt);
}

TEST(PhotoMetadata, FormatsExposureTimes)
{
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Short times are shown as a fraction with a rounded denominator: 1 / 0.004 = 250, and 1 / 0.3
    // = 3.33 becomes 3. For 0.8 the denominator would round to 1, so the decimal form is used.
    // Zero, negative and NaN values give a dash, and so does 1e-300, whose reciprocal of 1e300 is
    // no usable denominator.
    const QList<std::pair<double, QString>> cases {
        { 0.004, QStringLiteral("1/250 s") },
        { 0.3, QStringLiteral("1/3 s") },
        { 0.5, QStringLiteral("1/2 s") },
        { 0.8, QStringLiteral("0.8 s") },
        { 1, QStringLiteral("1 s") },
        { 2.5, QStringLiteral("2.5 s") },
        { 0, QStringLiteral("—") },
        { -1, QStringLiteral("—") },
        { std::nan(""), QStringLiteral("—") },
        { 1e-300, QStringLiteral("—") },
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatExposureTime(seconds), text) << seconds;
}

TEST(PhotoMetadata, FormatsNumbersInTheUsersLocale)
{
    {
        // The inner block ends this scope before the German one begins, so the two locales do not
        // overlap.
        const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(formatMetadataNumber(8), QStringLiteral("8"));
        EXPECT_EQ(formatMetadataNumber(1.8), QStringLiteral("1.8"));
        // At most one decimal is kept, with rounding, so 4.26 becomes 4.3, while 8 gets no decimal
        // at all.
        EXPECT_EQ(formatMetadataNumber(4.26), QStringLiteral("4.3"));
        EXPECT_EQ(formatMetadataNumber(12800), QStringLiteral("12,800"));
    }
    const LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatMetadataNumber(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(formatExposureTime(2.5), QStringLiteral("2,5 s"));
}

TEST(PhotoMetadata, ReadsOnlyNumbersAsNumbersAndOnlyTextAsText)
{
    EXPECT_EQ(metadataNumber(QVariant(3)), 3.0);
    EXPECT_EQ(metadataNumber(QVariant(1.5)), 1.5);
    // QVariant itself would convert this text to 12, so the type has to be checked before the
    // value is taken.
    EXPECT_EQ(metadataNumber(QVariant(QStringLiteral("12"))), std::nullopt);
    EXPECT_EQ(metadataNumber(QVariant()), std::nullopt);
    EXPECT_EQ(metadataText(QVariant(QStringLiteral(" \tZ9 \n"))), QStringLiteral("Z9"));
    EXPECT_EQ(metadataText(QVariant(QStringLiteral("   "))), std::nullopt);
    // The reverse also holds: a number is not turned into text.
    EXPECT_EQ(metadataText(QVariant(9)), std::nullopt);
    EXPECT_EQ(nonEmptyString(QString()), std::nullopt);
    // Only a string without characters counts as empty here. Trimming is left to metadataText,
    // which turns blanks into no value.
    EXPECT_EQ(nonEmptyString(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(parseEXIFDate(std::nullopt), std::nullopt);
}
