// The HEIF decoder against photos from libheif's own encoder, hostile files made from them, and
// stand-in decoder programs that stall, go quiet or lie about what they send.
#include "platform/HeifDecoder.h"
#include "platform/FileAccess.h"
#include "support/HeifFixtures.h"
#include "support/TestSupport.h"

#include "pane/gallery/GalleryFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using namespace GalleryFixtures;
using namespace std::chrono_literals;

namespace {

HeifDecoder::Result decodeFile(
    const QString &path, int maxPixelSize, std::chrono::milliseconds limit = 10s, const QString &program = {})
{
    const UniqueFd file = FileAccess::openForReading(path);
    return HeifDecoder::decode(file, { maxPixelSize, limit, 0, program });
}

QString encoded(
    TempTree &tree, const QString &name, const QImage &image, quint16 orientation = 1, const QStringList &options = {})
{
    const QString path = tree.path(name);
    EXPECT_TRUE(HeifFixtures::encode(path, image, orientation, options)) << name.toStdString();
    return path;
}

QString written(TempTree &tree, const QString &name, const QByteArray &bytes)
{
    return tree.writeFile(name, bytes);
}

} // namespace

// Each of the eight ways a picture can be stored turned or mirrored comes upright, whether the
// camera's tag says it or the file's own rotation and mirror do, and its upright size is the one
// reported, whole or scaled.
TEST(HeifDecoder, DecodesThePrimaryPictureUprightAndWhole)
{
    TempTree tree;
    const QImage picture = fourColours(120, 80);
    const QString plainPath = encoded(tree, QStringLiteral("plain.heic"), picture);
    const QByteArray plain = tree.read(QStringLiteral("plain.heic"));
    encoded(tree, QStringLiteral("sideways.heic"), picture, 6);
    using HeifFixtures::Mirror;
    using HeifFixtures::withMirror;
    using HeifFixtures::withRotation;
    const QSize wide(120, 80);
    const QSize tall(80, 120);

    struct Case {
        QString name;
        QString path;
        QSize size;
        QList<QColor> quadrants;
    };
    const struct {
        quint16 orientation;
        QByteArray transformed; // the same turn by the file's own properties, applied in order
        QSize size;
        QList<QColor> quadrants;
    } orientations[] = {
        { 1, plain, wide, { red, green, blue, yellow } },
        { 2, withMirror(plain, Mirror::leftToRight), wide, { green, red, yellow, blue } },
        { 3, withRotation(plain, 2), wide, { yellow, blue, green, red } },
        { 4, withMirror(plain, Mirror::topToBottom), wide, { blue, yellow, red, green } },
        // Transposed: mirrored top to bottom, then a quarter turn clockwise.
        { 5, withRotation(withMirror(plain, Mirror::topToBottom), 3), tall, { red, blue, green, yellow } },
        { 6, withRotation(plain, 3), tall, { blue, red, yellow, green } },
        // Transversed: mirrored left to right, then a quarter turn clockwise.
        { 7, withRotation(withMirror(plain, Mirror::leftToRight), 3), tall, { yellow, green, blue, red } },
        // A quarter turn anticlockwise.
        { 8, withRotation(plain, 1), tall, { green, yellow, red, blue } },
    };
    QList<Case> cases;
    for (const auto &o : orientations) {
        const QString name = QStringLiteral("orientation %1").arg(o.orientation);
        cases.append({ name + QStringLiteral(" by EXIF"),
            encoded(tree, QStringLiteral("exif-%1.heic").arg(o.orientation), picture, o.orientation), o.size,
            o.quadrants });
        cases.append({ name + QStringLiteral(" by irot and imir"),
            written(tree, QStringLiteral("properties-%1.heic").arg(o.orientation), o.transformed), o.size,
            o.quadrants });
    }
    cases += QList<Case> {
        // A phone's photo: the rotation and the tag say the same; it turns once, not twice.
        { QStringLiteral("irot 3 and EXIF orientation 6"),
            written(tree, QStringLiteral("phone.heic"), withRotation(tree.read(QStringLiteral("sideways.heic")), 3)),
            tall, { blue, red, yellow, green } },
        // Under 64 pixels high heif-enc writes a grid of one taller tile: the grid's own picture
        // is the whole one, not the tile.
        { QStringLiteral("grid"), encoded(tree, QStringLiteral("grid.heic"), fourColours(120, 50)), { 120, 50 },
            { red, green, blue, yellow } },
        { QStringLiteral("AVIF"), encoded(tree, QStringLiteral("photo.avif"), picture, 1, { QStringLiteral("-A") }),
            wide, { red, green, blue, yellow } },
    };
    for (const Case &c : std::as_const(cases)) {
        SCOPED_TRACE(c.name.toStdString());
        const HeifDecoder::Result whole = decodeFile(c.path, 0);
        ASSERT_EQ(whole.status, HeifDecoder::Status::decoded);
        EXPECT_EQ(whole.image.size(), c.size);
        EXPECT_EQ(whole.size, c.size);
        EXPECT_EQ(quadrants(whole.image), c.quadrants);
        // Scaled to fit a square of 60; the whole picture's size is still reported.
        const HeifDecoder::Result scaled = decodeFile(c.path, 60);
        ASSERT_EQ(scaled.status, HeifDecoder::Status::decoded);
        EXPECT_EQ(scaled.image.size(), c.size.scaled(60, 60, Qt::KeepAspectRatio));
        EXPECT_EQ(scaled.size, c.size);
        EXPECT_EQ(quadrants(scaled.image), c.quadrants);
    }
    // A picture smaller than asked for keeps its size.
    EXPECT_EQ(decodeFile(plainPath, 1400).image.size(), wide);
}

// Transparency survives, and scaling weighs colours by it: the red of the transparent half does
// not tint the opaque blue beside it.
TEST(HeifDecoder, KeepsAlphaAndScalesColoursByIt)
{
    TempTree tree;
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 0));
    QPainter(&picture).fillRect(100, 0, 100, 100, QColor(0, 0, 255));
    const QString path = encoded(tree, QStringLiteral("alpha.heic"), picture);
    // 15 columns of 13⅓ source columns each: the eighth straddles the edge.
    const HeifDecoder::Result result = decodeFile(path, 15);
    ASSERT_EQ(result.status, HeifDecoder::Status::decoded);
    ASSERT_TRUE(result.image.hasAlphaChannel());
    ASSERT_EQ(result.image.size(), QSize(15, 8));
    EXPECT_LE(result.image.pixelColor(2, 4).alpha(), 8);
    EXPECT_GE(result.image.pixelColor(12, 4).alpha(), 247);
    const QColor edge = result.image.pixelColor(7, 4);
    EXPECT_NEAR(edge.alpha(), 128, 16);
    EXPECT_LE(edge.red(), 16);
    EXPECT_GE(edge.blue(), 230);
}

TEST(HeifDecoder, HostileFilesEndWithinTheLimits)
{
    TempTree tree;
    const QString plain = encoded(tree, QStringLiteral("plain.heic"), fourColours(120, 80));
    QFile source(plain);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const struct {
        const char *name;
        QByteArray contents;
        HeifDecoder::Status expected;
    } cases[] = {
        { "truncated in its coded picture", bytes.left(bytes.size() - 40), HeifDecoder::Status::undecodable },
        { "iloc bomb", HeifFixtures::withLocationBomb(bytes), HeifDecoder::Status::undecodable },
        // Past libheif's own side limit.
        { "declared 60000 x 60000", HeifFixtures::withDeclaredSize(bytes, { 60000, 60000 }),
            HeifDecoder::Status::undecodable },
        // Within the side limit, but more pixels than the decoder takes.
        { "declared 16000 x 16000", HeifFixtures::withDeclaredSize(bytes, { 16000, 16000 }),
            HeifDecoder::Status::tooLarge },
        { "an ftyp box and nothing else", bytes.left(32), HeifDecoder::Status::undecodable },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = written(tree, QStringLiteral("hostile.heic"), c.contents);
        QElapsedTimer timer;
        timer.start();
        const HeifDecoder::Result result = decodeFile(path, 256);
        EXPECT_EQ(result.status, c.expected);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_LT(timer.elapsed(), 10'000);
    }
}

// A file that declares a small picture and codes a large one passes the pixel limit; the memory
// ceiling, which follows the declared size, stops its decode.
TEST(HeifDecoder, TheMemoryCeilingFollowsTheDeclaredSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory leaves no room for a data limit";
#endif
    TempTree tree;
    QImage flat(4000, 3000, QImage::Format_RGB32);
    flat.fill(QColor(48, 112, 160));
    const QString large = encoded(
        tree, QStringLiteral("large.heic"), flat, 1, { QStringLiteral("-p"), QStringLiteral("preset=ultrafast") });
    // The time limit is not what this test is about: a loaded machine may take long over the large
    // picture.
    ASSERT_EQ(decodeFile(large, 256, 120s).status, HeifDecoder::Status::decoded);
    QFile source(large);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString lying
        = written(tree, QStringLiteral("lying.heic"), HeifFixtures::withDeclaredSize(source.readAll(), { 16, 16 }));
    EXPECT_EQ(decodeFile(lying, 256, 120s).status, HeifDecoder::Status::undecodable);
}

namespace {

// A stand-in decoder's script that answers a decoded picture of `width` x `height` out of a whole
// one of `fullWidth` x `fullHeight`, then sends none of its pixels.
QByteArray announcing(quint32 width, quint32 height, quint32 fullWidth, quint32 fullHeight)
{
    QByteArray script = "printf '";
    // The answer's fields in the machine's byte order: magic, status, sizes, alpha.
    for (const quint32 field : { quint32(0x31444843), quint32(0), width, height, fullWidth, fullHeight, quint32(0) }) {
        for (int byte = 0; byte < 4; ++byte)
            script += '\\' + QByteArray::number((field >> (8 * byte)) & 0xff, 8).rightJustified(3, '0');
    }
    return script + "'; exec sleep 600";
}

} // namespace

TEST(HeifDecoder, ADecoderThatStallsGoesQuietOrLiesIsEndedAndWaitedFor)
{
    TempTree tree;
    const QString photo = encoded(tree, QStringLiteral("photo.heic"), fourColours(120, 80));
    const QString pid = tree.path(QStringLiteral("pid"));
    const struct {
        const char *name;
        QByteArray script;
        int maxPixelSize;
        HeifDecoder::Status expected;
        bool waitsForTheLimit;
    } cases[] = {
        { "stalls", "exec sleep 600", 0, HeifDecoder::Status::timedOut, true },
        { "closes its output and stays", "exec >&-; exec sleep 600", 0, HeifDecoder::Status::undecodable, false },
        { "dies", "kill -SEGV $$", 0, HeifDecoder::Status::undecodable, false },
        // Each is refused before anything is allocated or read for its pixels.
        { "announces a huge whole picture", announcing(100000, 100000, 100000, 100000), 0,
            HeifDecoder::Status::undecodable, false },
        { "announces a picture wider than asked", announcing(100000, 10, 100000, 10), 60,
            HeifDecoder::Status::undecodable, false },
        { "announces a picture taller than asked", announcing(10, 100000, 10, 100000), 60,
            HeifDecoder::Status::undecodable, false },
        { "announces a picture larger than the whole", announcing(60, 40, 30, 20), 60, HeifDecoder::Status::undecodable,
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pid);
        const QString program = standInHelper(tree, QStringLiteral("decoder"), pid, c.script);
        // A stand-in that is not refused at once waits out a limit far beyond its start.
        const std::chrono::milliseconds limit = c.waitsForTheLimit ? 300ms : 60s;
        QElapsedTimer timer;
        timer.start();
        const HeifDecoder::Result result = decodeFile(photo, c.maxPixelSize, limit, program);
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(result.status, c.expected);
        EXPECT_TRUE(result.image.isNull());
        if (c.waitsForTheLimit) {
            EXPECT_GE(elapsed, 300);
        }
        EXPECT_LT(elapsed, 20'000);
        EXPECT_TRUE(processIsGone(pid));
    }
    EXPECT_EQ(decodeFile(photo, 0, 10s, tree.path(QStringLiteral("missing-decoder"))).status,
        HeifDecoder::Status::unavailable);
}

TEST(HeifDecoder, RecognisesHeifAndAvifByTheirFirstBytes)
{
    TempTree tree;
    const QImage picture = fourColours(64, 64);
    const QString jpeg = tree.path(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPEG"));
    const struct {
        QString path;
        bool heif;
    } cases[] = {
        { encoded(tree, QStringLiteral("named.jpg"), picture), true },
        { encoded(tree, QStringLiteral("photo.avif"), picture, 1, { QStringLiteral("-A") }), true },
        { jpeg, false },
        // An MP4 video's brands.
        { tree.writeFile(QStringLiteral("clip.heic"),
              QByteArray("\0\0\0\x18"
                         "ftypisom\0\0\x02\0isommp41",
                  24)),
            false },
        { tree.writeFile(QStringLiteral("short.heic"),
              "\0\0\0\x18"
              "ftypheic"),
            false },
    };
    for (const auto &c : cases) {
        const UniqueFd file = FileAccess::openForReading(c.path);
        EXPECT_EQ(HeifDecoder::startsAsHeif(file.get()), c.heif) << c.path.toStdString();
    }
}
