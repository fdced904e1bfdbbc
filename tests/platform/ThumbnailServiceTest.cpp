/*
 * Tests the making of thumbnails from request to cache: sizes and colours, time limits, failures
 * that are remembered or not, and what happens to waiting requests. Helpers build pictures,
 * documents and videos as bytes, the tests write them into a TempTree, and thumbnailOf() waits for
 * the service's answer. Many tests then look below cacheRoot(), where finished entries and failure
 * marks lie; those that count entries need that folder to start out empty. Options swap in scripts
 * for the external tools, shorten limits or move the cache. Some tests call ThumbnailMaker
 * directly and so pass by the service.
 */
#include "platform/ThumbnailService.h"

#include "platform/AppPaths.h"
#include "platform/FileAccess.h"
#include "platform/ThumbnailMaker.h"
#include "support/HeifFixtures.h"
#include "support/TestSupport.h"

#include "pane/gallery/GalleryFixtures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// `format` alone decides what the bytes are, not the file name they get later, which lets a test
// store PNG data under a .jpg name.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A new QImage has undefined pixels, so it must be filled before use. The format has no
// transparency.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A JPEG whose EXIF orientation tag says "turn right by a quarter" (6), as cameras held upright write.
QByteArray turnedJPEG(QSize stored)
{
    const QByteArray jpeg = encoded(filled(stored, Qt::red), "jpg");
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // The explicit length of 6 keeps the two zero bytes that a plain string conversion would drop.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    // The length field of a JPEG segment counts its own two bytes but not the marker before it.
    // Here the payload is 6 + 26 = 32 bytes, so 34 is written, high byte first.
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // The segment goes right behind the two-byte start marker, ahead of everything the encoder
    // wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray pdfDocument(QSizeF pageMillimetres)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(pageMillimetres, QPageSize::Millimeter));
    // Without margins the painter's origin is the corner of the page, so the square starts exactly
    // there.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, 2400, 2400), Qt::blue); // two inches at the writer's 1200 dpi
    // The document is completed when painting ends; the bytes must not be returned before that.
    painter.end();
    return bytes;
}

// A two-second MPEG-4 video made by ffmpeg; empty when ffmpeg is missing.
QByteArray shortVideo(const QString &folder, const QString &size = QStringLiteral("320x240"))
{
    // The name is fixed and an earlier file is overwritten, so a second call in the same folder
    // replaces the first video. Callers get the contents and write them under a name of their own.
    const QString path = folder + QStringLiteral("/made.mp4");
    QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=size=%1:rate=5").arg(size), QStringLiteral("-t"),
            QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-y"), path });
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Services made without a cacheRoot option are expected to keep their entries below this folder,
// which is why several of them in one test see each other's work.
QString cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

// The name is the MD5 of the URI's bytes as hex digits, so a single character escaped differently
// leads to another entry. The URI must therefore be spelled exactly as the service spells it.
QString entryName(const QString &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

// Sets access and modification time to a whole second. A failed assertion leaves just this helper,
// not the test that called it.
void setModified(const QString &path, time_t seconds)
{
    const struct timeval times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// A stand-in for the video thumbnailer: a script that runs `body` with the thumbnailer's arguments.
QString fakeThumbnailer(TempTree &tree, const QString &body)
{
    // The script has one fixed place in the tree, so a second call replaces the first script.
    const QString path = tree.writeFile(QStringLiteral("tools/thumbnailer"), ("#!/bin/sh\n" + body + "\n").toUtf8());
    // Without the execute bit the script could not be started, and the test would see a missing
    // tool instead of a failing one.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Blocks until the answer is there, so requests made through it run one after the other. Tests
// that need several under way at once start coroutines instead.
Thumbnail thumbnailOf(ThumbnailService &service, const QString &path, int pixelSize)
{
    return awaitTask(service.thumbnail(QUrl::fromLocalFile(path), pixelSize));
}

// A picture made by ImageMagick from `arguments` (its output last); false when convert failed.
bool convertMade(const QStringList &arguments)
{
    // A program that cannot be started gives a negative value, so a missing convert also counts as
    // failure.
    return QProcess::execute(QStringLiteral("/usr/bin/convert"), arguments) == 0;
}

// Whether two colours differ by at most 2 in each channel: averaging rounds.
bool nearColour(const QColor &seen, const QColor &expected)
{
    // Alpha is compared as well; a caller interested in the colour alone must first build an
    // opaque colour from the channels.
    return qAbs(seen.red() - expected.red()) <= 2 && qAbs(seen.green() - expected.green()) <= 2
        && qAbs(seen.blue() - expected.blue()) <= 2 && qAbs(seen.alpha() - expected.alpha()) <= 2;
}

// A PNG of grey pixels, all black, whose rows hold `rawGiB` gibibytes once inflated: zlib's
// largest ratio (about 1000 to 1) makes it a few megabytes per gibibyte. One compressed mebibyte
// of zeros, flushed so that it stands alone, is repeated; its checksum is never reached in time.
QByteArray pngOfManyPixels(int rawGiB)
{
    constexpr quint32 width = 65535; // a row and its filter byte: 64 KiB
    // A row takes 65535 + 1 = 65536 bytes, so 4 GiB of raw data make 65536 rows and 16 GiB make
    // 262144.
    const quint32 height = quint32((qint64(rawGiB) << 30) / (width + 1));
    // Builds one PNG chunk: length, type, data, checksum, with both numbers in big-endian order.
    // The length counts the data alone, while the checksum covers type and data, hence the offset
    // of 4 past the length.
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(data.size()), bytes.data());
        bytes += QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian(quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData() + 4),
                         uInt(bytes.size() - 4))),
            crc.data());
        return bytes + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits, grey, deflate, no filter method, not interlaced
    z_stream stream {};
    deflateInit(&stream, 9);
    // Zero serves both as the filter byte meaning "no filter" and as a black pixel, so rows need
    // no structure of their own. One mebibyte holds 1048576 / 65536 = 16 rows.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out(1 << 16, Qt::Uninitialized);
    const auto compressed = [&] {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        // A full flush ends on a byte boundary and forgets the data before it, so the output can
        // follow itself any number of times. What `avail_out` still counts is unused room and is
        // cut off below.
        deflate(&stream, Z_FULL_FLUSH);
        return out.left(out.size() - stream.avail_out);
    };
    QByteArray data = compressed(); // with the zlib header
    // The second piece lacks the zlib header, which may appear just once in a stream; that is why
    // this piece is repeated and not the first.
    const QByteArray repeated = compressed();
    deflateEnd(&stream);
    for (qint64 mebibyte = 2; mebibyte < (qint64(rawGiB) << 10); ++mebibyte)
        data += repeated;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data)
        + chunk("IEND", QByteArray());
}

// A drawing of `count` small squares: parsing takes seconds.
QByteArray drawingOfManyElements(int count)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
    // Each step adds a group with one rectangle in it, so a count of 300000 gives 600000 elements.
    // The colour is the index as six hex digits: 255 becomes 0000ff.
    for (int index = 0; index < count; ++index)
        svg += QStringLiteral("<g><rect x=\"%1\" y=\"%2\" width=\"9\" height=\"9\" fill=\"#%3\"/></g>\n")
                   .arg(index % 997)
                   .arg(index % 991)
                   .arg(index % 0xffffff, 6, 16, QLatin1Char('0'))
                   .toLatin1();
    return svg + "</svg>\n";
}

QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib write a gzip wrapper in place of its own, as .svgz
    // files have.
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is the largest size the result can take, so a single call with Z_FINISH completes
    // it; the unused end is cut off afterwards.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

TEST(ThumbnailService, MakesEachKindFittedIntoTheSizeAsked)
{
    TempTree tree;
    const QByteArray video = shortVideo(tree.path());
    ASSERT_FALSE(video.isEmpty()) << "ffmpeg is needed to make the video fixture";
    struct Case {
        QString name;
        QByteArray contents;
        int pixelSize;
        QSize expected;
    };
    // Pictures shrink to the longer side asked but do not grow: 400x300 at 200 gives 200x150,
    // while 50x40 at 256 stays as it is. The drawing has no fixed pixels and does grow, from
    // 200x100 to 256x128. The turned JPEG is stored as 400x200, stands upright as 200x400 and so
    // gives 64x128. The case saved-as.jpg holds PNG data, so the contents must decide how it is
    // decoded.
    const QList<Case> cases {
        { QStringLiteral("photo.JPG"), encoded(filled({ 400, 300 }, Qt::green), "jpg"), 200, { 200, 150 } },
        { QStringLiteral("small.png"), encoded(filled({ 50, 40 }, Qt::green), "png"), 256, { 50, 40 } },
        { QStringLiteral("saved-as.jpg"), encoded(filled({ 60, 30 }, Qt::green), "png"), 256, { 60, 30 } },
        { QStringLiteral("upright.jpeg"), turnedJPEG({ 400, 200 }), 128, { 64, 128 } },
        { QStringLiteral("drawing.svg"),
            "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
            "<rect width='200' height='100' fill='red'/></svg>",
            256, { 256, 128 } },
        { QStringLiteral("manual.pdf"), pdfDocument({ 100, 200 }), 256, { 128, 256 } },
        { QStringLiteral("clip.mp4"), video, 256, { 256, 192 } },
        { QStringLiteral("huge.png"), encoded(filled({ 3000, 1500 }, Qt::green), "png"), 2000, { 2000, 1000 } },
    };
    ThumbnailService service;
    for (const Case &item : cases) {
        const Thumbnail thumbnail = thumbnailOf(service, tree.writeFile(item.name, item.contents), item.pixelSize);
        EXPECT_EQ(thumbnail.image.size(), item.expected)
            << item.name.toStdString() << ": " << thumbnail.error.toStdString();
    }
    // A PDF page is paper: its blank parts are white, its drawing shows.
    const QImage page = thumbnailOf(service, tree.path(QStringLiteral("manual.pdf")), 256).image;
    // The blue square is 50.8 mm wide on a page of 100 mm, about 65 of the 128 pixels across and
    // as many down. The far corner is therefore blank paper and the near one blue.
    EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::blue));
}

TEST(ThumbnailService, MakesThumbnailsOfPNGsTooLargeToDecodeWhole)
{
    // 6000 x 4000 at 16 bits a channel is 192 MB decoded, past what Qt's reader allocates.
    TempTree tree;
    const QString photo = tree.path(QStringLiteral("scan.png"));
    ASSERT_TRUE(convertMade(
        { QStringLiteral("-size"), QStringLiteral("6000x4000"), QStringLiteral("xc:#3070c0"), QStringLiteral("-fill"),
            QStringLiteral("#e0a040"), QStringLiteral("-draw"), QStringLiteral("rectangle 3000,0 5999,3999"),
            QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("PNG48:") + photo }));
    // Opaque blue above row 455, transparent below, in a 16-bit RGBA picture taller than wide.
    const QString cutout = tree.path(QStringLiteral("cutout.png"));
    // The transparent piece covers rows 455 to 455 + 825 = 1280, the bottom edge. It needs the
    // `copy` mode: laid over the blue in the usual way, a fully transparent picture would change
    // nothing.
    ASSERT_TRUE(convertMade({ QStringLiteral("-size"), QStringLiteral("600x1280"), QStringLiteral("xc:#3070c0"),
        QStringLiteral("("), QStringLiteral("-size"), QStringLiteral("600x825"), QStringLiteral("xc:none"),
        QStringLiteral(")"), QStringLiteral("-geometry"), QStringLiteral("+0+455"), QStringLiteral("-compose"),
        QStringLiteral("copy"), QStringLiteral("-composite"), QStringLiteral("-depth"), QStringLiteral("16"),
        QStringLiteral("PNG64:") + cutout }));

    ThumbnailService service;
    const Thumbnail big = thumbnailOf(service, photo, 256);
    // 4000 * 256 / 6000 is 170.67, and the height is rounded down. The colours meet at 3000 * 256
    // / 6000 = 128, so columns 127 and 128 must each show one pure colour.
    ASSERT_EQ(big.image.size(), QSize(256, 170)) << big.error.toStdString();
    EXPECT_TRUE(nearColour(big.image.pixelColor(0, 0), QColor(0x30, 0x70, 0xc0)));
    EXPECT_TRUE(nearColour(big.image.pixelColor(127, 169), QColor(0x30, 0x70, 0xc0)));
    EXPECT_TRUE(nearColour(big.image.pixelColor(128, 0), QColor(0xe0, 0xa0, 0x40)));
    EXPECT_TRUE(nearColour(big.image.pixelColor(255, 169), QColor(0xe0, 0xa0, 0x40)));

    const Thumbnail tall = thumbnailOf(service, cutout, 128);
    ASSERT_EQ(tall.image.size(), QSize(60, 128)) << tall.error.toStdString();
    // Row 45 is half over the edge: the colour stays, only less opaque (no darkened fringe).
    for (const int row : { 0, 44, 45 }) {
        const QColor seen = tall.image.pixelColor(30, row);
        // The seen colour is rebuilt without its alpha, because row 45 has the right colour but is
        // only half opaque.
        EXPECT_TRUE(nearColour(QColor(seen.red(), seen.green(), seen.blue()), QColor(0x30, 0x70, 0xc0)))
            << row << ": " << seen.name(QColor::HexArgb).toStdString();
    }
    EXPECT_EQ(tall.image.pixelColor(30, 0).alpha(), 255);
    // Each thumbnail row averages 1280 / 128 = 10 picture rows. Row 45 takes in 450 to 459, of
    // which 450 to 454 are opaque, so its alpha is half of 255; row 46 starts at 460 and is wholly
    // transparent.
    EXPECT_NEAR(tall.image.pixelColor(30, 45).alpha(), 128, 2);
    EXPECT_EQ(tall.image.pixelColor(30, 46).alpha(), 0);

    // A picture cut short keeps its tile, with a reason.
    QFile full(photo);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const Thumbnail cut = thumbnailOf(service, tree.writeFile(QStringLiteral("cut.png"), full.read(60000)), 256);
    EXPECT_TRUE(cut.image.isNull());
    EXPECT_FALSE(cut.error.isEmpty());
}

TEST(ThumbnailService, GivesAnErrorForWhatHasNoThumbnail)
{
    TempTree tree;
    const QByteArray video = shortVideo(tree.path());
    ASSERT_FALSE(video.isEmpty()) << "ffmpeg is needed to make the video fixture";
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("waiting.png"))).constData(), 0600), 0);
    // The file without an extension holds a good PNG and still gets an error, so a name that
    // announces no kind is enough to be turned down. The cut video keeps its first 4096 bytes.
    const QStringList paths {
        tree.writeFile(QStringLiteral("truncated.mp4"), video.left(4096)),
        tree.writeFile(QStringLiteral("empty.pdf")),
        tree.writeFile(QStringLiteral("broken.png"), "not a picture"),
        tree.writeFile(QStringLiteral("notes.txt"), "text"),
        tree.writeFile(QStringLiteral("no-extension"), encoded(filled({ 10, 10 }, Qt::red), "png")),
        tree.path(QStringLiteral("waiting.png")), // a FIFO: never opened for reading, so nothing blocks
        tree.path(QStringLiteral("missing.png")),
        tree.makeFolder(QStringLiteral("folder.png")),
    };
    ThumbnailService service;
    for (const QString &path : paths) {
        const Thumbnail thumbnail = thumbnailOf(service, path, 128);
        EXPECT_TRUE(thumbnail.image.isNull()) << path.toStdString();
        EXPECT_FALSE(thumbnail.error.isEmpty()) << path.toStdString();
    }
    // A URL that does not name a local file must be answered too, with an error, so that the
    // caller is not left waiting.
    const QUrl remote(QStringLiteral("sftp://user@example.org/photos/beach.png"));
    EXPECT_FALSE(awaitTask(service.thumbnail(remote, 128)).error.isEmpty());
}

TEST(ThumbnailService, TurnsAwayFilesWithoutThumbnailsWithoutWaitingForItsWorkers)
{
    TempTree tree;
    // The script creates this file after its one second of sleep, so as long as it is missing no
    // clip has run to its end.
    const QString finished = tree.path(QStringLiteral("finished"));
    ThumbnailService::Options options;
    options.cacheRoot = tree.path(QStringLiteral("cache"));
    options.tools.videoThumbnailer = fakeThumbnailer(tree, QStringLiteral("sleep 1; touch '%1'; exit 1").arg(finished));
    ThumbnailService service(options);
    // More slow videos than the service has workers: a grid scrolled past a folder of clips.
    int answered = 0;
    // The lambda captures nothing because a coroutine keeps its parameters but not the captures of
    // the lambda it came from. The URL is taken by value since the caller's temporary is gone
    // after the first suspension; the two references must outlive the task.
    const auto ask = [](ThumbnailService &service, QUrl url, int &answered) -> QCoro::Task<> {
        co_await service.thumbnail(url, 128);
        ++answered;
    };
    // The contents are just enough to pass as the start of a video. The length is given because of
    // the zero bytes, and the literal is split because \x18 followed by an f would be read as one
    // longer escape.
    for (int index = 0; index < 2 * QThread::idealThreadCount(); ++index)
        ask(service,
            QUrl::fromLocalFile(tree.writeFile(QStringLiteral("clip-%1.mp4").arg(index),
                QByteArray("\0\0\0\x18"
                           "ftypisom",
                    12))),
            answered);
    const Thumbnail text = thumbnailOf(service, tree.writeFile(QStringLiteral("notes.txt"), "text"), 128);
    EXPECT_FALSE(text.error.isEmpty());
    // The text file was asked for last and is answered first: no script has finished and no clip
    // has been answered.
    EXPECT_FALSE(QFile::exists(finished));
    EXPECT_EQ(answered, 0);
    // All tasks must end before the test does, since they write to `answered` on its stack.
    ASSERT_TRUE(waitUntil([&] { return answered == 2 * QThread::idealThreadCount(); }, 60000));
}

TEST(ThumbnailService, HandsTheVideoThumbnailerOnlyFilesThatStartAsVideos)
{
    TempTree tree;
    const QString ranMark = tree.path(QStringLiteral("ran"));
    ThumbnailService::Options options;
    options.cacheRoot = tree.path(QStringLiteral("cache"));
    // The script leaves a mark as soon as it is started and then fails.
    options.tools.videoThumbnailer = fakeThumbnailer(tree, QStringLiteral("touch '%1'; exit 1").arg(ranMark));
    ThumbnailService service(options);
    // A playlist names other files and network addresses for the decoder to open.
    const QString playlist = tree.writeFile(
        QStringLiteral("clip.mp4"), "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:9/a.ts\n");
    EXPECT_FALSE(thumbnailOf(service, playlist, 128).error.isEmpty());
    // The error alone would prove nothing, as the script fails in any case; the missing mark shows
    // that it was not started.
    EXPECT_FALSE(QFile::exists(ranMark));
}

// A renderer that cannot be started (an install without it) is no verdict on the file: nothing is
// remembered, and the next request tries again.
TEST(ThumbnailService, AMissingDrawingRendererLeavesNoMark)
{
    TempTree tree;
    const QString drawing = tree.writeFile(QStringLiteral("logo.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10'/></svg>");
    ThumbnailService::Options options;
    // The cache folder is left at its default, so the shared service at the end looks in the same
    // place. A failure mark left there would make it refuse the drawing.
    options.tools.drawingRenderer = tree.path(QStringLiteral("missing/corvalent-drawing-renderer"));
    ThumbnailService service(options);
    const Thumbnail thumbnail = thumbnailOf(service, drawing, 64);
    EXPECT_TRUE(thumbnail.image.isNull());
    EXPECT_FALSE(thumbnail.error.isEmpty());
    EXPECT_FALSE(QDir(cacheRoot() + QStringLiteral("/fail/corvalent")).exists());
    // The shared service uses the usual renderer, and the 20x10 drawing grows to 64x32.
    EXPECT_EQ(thumbnailOf(ThumbnailService::shared(), drawing, 64).image.size(), QSize(64, 32));
}

// The file checked as a video is the file the thumbnailer reads: another put in its place after
// the check never reaches the decoder.
TEST(ThumbnailService, TheVideoThumbnailerReadsTheFileThatWasChecked)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("clip.mp4"), shortVideo(tree.path()));
    // An open descriptor stays with the file it was opened on. The rename below gives the path to
    // another file but does not change what the descriptor reads.
    const UniqueFd checked = FileAccess::openForReading(path);
    const QString other
        = tree.writeFile(QStringLiteral("portrait.mp4"), shortVideo(tree.path(), QStringLiteral("240x320")));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    const ThumbnailMaker::Result made = ThumbnailMaker::make(path, checked, 128, {});
    // The checked video is 320x240 and gives 128x96; the portrait one put in its place would give
    // 96x128.
    EXPECT_EQ(made.thumbnail.image.size(), QSize(128, 96)) << made.thumbnail.error.toStdString();
}

TEST(ThumbnailService, StopsAVideoThumbnailerThatRunsPastItsLimit)
{
    TempTree tree;
    const QString video = tree.writeFile(QStringLiteral("clip.mp4"), shortVideo(tree.path()));
    // The short limit shows that the option is obeyed, the second pass that the default one is
    // enforced as well.
    for (const auto limit : { std::chrono::milliseconds(300), ThumbnailMaker::videoTimeLimit }) {
        ThumbnailService::Options options;
        // With `exec` the sleep takes the place of the shell, so stopping the started process
        // stops the sleep itself and leaves no child behind.
        options.tools.videoThumbnailer = fakeThumbnailer(tree, QStringLiteral("exec sleep 60"));
        options.tools.videoTimeLimit = limit;
        ThumbnailService service(options);
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(thumbnailOf(service, video, 128).image.isNull());
        // The lower bound shows that the limit ended the run and not an early failure; the upper
        // bound leaves slack for a busy machine.
        EXPECT_GE(clock.elapsed(), limit.count());
        EXPECT_LT(clock.elapsed(), limit.count() + 20000);
    }
    // Running out of time is no lasting failure: the next request tries again.
    EXPECT_FALSE(QDir(cacheRoot() + QStringLiteral("/fail/corvalent")).exists());
}

// A small file can hold billions of pixels, hundreds of thousands of elements or strokes that
// take minutes to draw: each decode stops at its limit (a drawing under a picture's name too), and
// the file is remembered as having no thumbnail instead of holding a worker again at the next
// request.
TEST(ThumbnailService, StopsADecodeAtItsLimitAndRemembersTheFile)
{
    TempTree tree;
    const QByteArray drawing = drawingOfManyElements(300000);
    // The large drawing comes plain and gzipped, and the slow one under a drawing's name and a
    // picture's name, so the limit has to hold on each of these ways in.
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        { "pixels.png", pngOfManyPixels(4) },
        { "elements.svg", drawing },
        { "elements.svgz", gzipped(drawing) },
        { "strokes.svg", drawingSlowToDraw() },
        { "strokes.png", drawingSlowToDraw() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tree.writeFile(QLatin1String(c.name), c.contents);
        ThumbnailService::Options options;
        // Half a second in place of the default keeps the five cases short.
        options.tools.pictureTimeLimit = std::chrono::milliseconds(500);
        ThumbnailService service(options);
        QElapsedTimer clock;
        clock.start();
        const Thumbnail first = thumbnailOf(service, path, 128);
        // An answer before the limit would mean that the file was turned away for another reason,
        // so the time is checked from below too.
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_LT(clock.elapsed(), 500 + 5000);
        EXPECT_TRUE(first.image.isNull());
        EXPECT_EQ(first.error, QStringLiteral("The file took too long to decode"));

        clock.restart();
        // The same file is answered from its mark this time: sooner than the limit and with a
        // different message, which tells a remembered failure from a new attempt.
        const Thumbnail again = thumbnailOf(service, path, 128);
        EXPECT_LT(clock.elapsed(), 500);
        EXPECT_EQ(again.error, QStringLiteral("No thumbnail could be made of this file"));
    }
    // One mark for each of the five files; the second requests must not have added any.
    EXPECT_EQ(entryNames(cacheRoot() + QStringLiteral("/fail/corvalent")).size(), 5);
}

TEST(ThumbnailService, StopsAPictureDecodeAtTheRealLimit)
{
    TempTree tree;
    // Decoded whole, a minute's work or more.
    const QString path = tree.writeFile(QStringLiteral("pixels.png"), pngOfManyPixels(16));
    ThumbnailService service;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(thumbnailOf(service, path, 128).error, QStringLiteral("The file took too long to decode"));
    // No option is set here, so the bounds pin the default limit at ten seconds, with eight more
    // allowed for stopping and answering.
    EXPECT_GE(clock.elapsed(), 10000);
    EXPECT_LT(clock.elapsed(), 10000 + 8000);
}

TEST(ThumbnailService, KeepsThumbnailsInTheSharedCacheWhileTheFileIsUnchanged)
{
    TempTree tree;
    const QString path
        = tree.writeFile(QStringLiteral("a b#?&=é.png"), encoded(filled({ 600, 300 }, Qt::green), "png"));
    // A fixed time lets the test spell out the value stored in the entry and move it on later.
    setModified(path, 1700000000);
    // Everything but the slashes is escaped first, then `&` and `=` are put back. `#` and `?` stay
    // escaped, since bare they would end the path part of the URI.
    const QString uri = QStringLiteral("file://")
        + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))
              .replace(QStringLiteral("%26"), QStringLiteral("&"))
              .replace(QStringLiteral("%3D"), QStringLiteral("="));
    ASSERT_TRUE(uri.endsWith(QStringLiteral("/a%20b%23%3F&=%C3%A9.png"))) << uri.toStdString();
    // A request for 200 pixels is too large for the 128-pixel entries in `normal`, so the entry
    // belongs in `large`, whose entries go up to 256.
    const QString cached = cacheRoot() + QStringLiteral("/large/") + entryName(uri);

    ThumbnailService service;
    EXPECT_EQ(thumbnailOf(service, path, 200).image.size(), QSize(200, 100));
    ASSERT_TRUE(QFile::exists(cached));
    const QImage stored(cached);
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::URI")), uri);
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));
    // The entry is made at the full 256 of its folder although 200 was asked; the caller's 200x100
    // picture is the scaled-down one.
    EXPECT_EQ(stored.size(), QSize(256, 128));
    // The entry and its folders are open to their owner alone, since a thumbnail shows what a
    // private file contains.
    EXPECT_EQ(permissionBits(cached), 0600u);
    for (const QString &folder : { cacheRoot(), cacheRoot() + QStringLiteral("/large") })
        EXPECT_EQ(permissionBits(folder), 0700u);
    // Exactly one name may be there, so a temporary file left over from writing the entry would be
    // noticed.
    EXPECT_EQ(entryNames(cacheRoot() + QStringLiteral("/large")), QStringList { entryName(uri) });

    // A reload reads the cache: an entry painted blue (keys kept) comes back blue.
    QImage painted = filled({ 256, 128 }, Qt::blue);
    // Both keys must match the file, or the entry would count as outdated and be made again in
    // green.
    painted.setText(QStringLiteral("Thumb::URI"), uri);
    painted.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1700000000"));
    ASSERT_TRUE(painted.save(cached, "png"));
    EXPECT_EQ(thumbnailOf(service, path, 256).image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(thumbnailOf(service, path, 100).image.size(), QSize(100, 50)); // the larger entry, scaled

    // A changed file is made again and the entry rewritten.
    setModified(path, 1700000100);
    // The file's time is now 100 seconds past the one in the entry, so the blue picture must not
    // be used although its URI still fits.
    EXPECT_EQ(thumbnailOf(service, path, 256).image.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(QImage(cached).text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000100"));
}

// A picture for a box of any shape, fitted inside it or covering it, comes out the same size and
// upright whatever its format; HEIF's decoder, which scales to a longer side before the picture is
// turned, hands over no more than the box needs. A picture within the box keeps its size.
TEST(ThumbnailMaker, PicturesFitOrCoverABoxTheSameInEveryFormat)
{
    using GalleryFixtures::fourColours;
    TempTree tree;
    const QString flatHeic = tree.path(QStringLiteral("flat.heic"));
    const QString turnedHeic = tree.path(QStringLiteral("turned.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(flatHeic, fourColours(1600, 800)));
    ASSERT_TRUE(HeifFixtures::encode(turnedHeic, fourColours(1600, 800), 6));
    const QString rotatedHeic = tree.writeFile(
        QStringLiteral("rotated.heif"), HeifFixtures::withRotation(tree.read(QStringLiteral("turned.HEIC")), 3));
    const QString flatJpeg = tree.writeFile(QStringLiteral("flat.jpg"), encoded(fourColours(1600, 800), "jpg"));
    const QString turnedJpeg
        = tree.writeFile(QStringLiteral("turned.jpg"), GalleryFixtures::jpegWithOrientation(fourColours(1600, 800), 6));
    const QString small = tree.path(QStringLiteral("small.heic"));
    ASSERT_TRUE(HeifFixtures::encode(small, fourColours(40, 20)));

    // Read row by row, the flat picture is red and green above blue and yellow. A quarter turn to
    // the right brings the lower left corner to the upper left, which gives blue and red above
    // yellow and green.
    const QList<QColor> flat { GalleryFixtures::red, GalleryFixtures::green, GalleryFixtures::blue,
        GalleryFixtures::yellow };
    const QList<QColor> upright { GalleryFixtures::blue, GalleryFixtures::red, GalleryFixtures::yellow,
        GalleryFixtures::green };
    const QSize wideBox(300, 200);
    // Worked for the 300x200 box: 1600x800 fits at 300/1600, giving 300x150, and covers at
    // 200/800, giving 400x200. Turned upright it is 800x1600, which fits at 200/1600 as 100x200
    // and covers at 300/800 as 300x600. The 40x20 picture is not enlarged even when asked to
    // cover.
    const struct {
        QString path;
        Qt::AspectRatioMode mode;
        QSize expected;
        QList<QColor> colours;
    } cases[] = {
        { flatHeic, Qt::KeepAspectRatio, { 300, 150 }, flat },
        { flatHeic, Qt::KeepAspectRatioByExpanding, { 400, 200 }, flat },
        { flatJpeg, Qt::KeepAspectRatioByExpanding, { 400, 200 }, flat },
        { turnedHeic, Qt::KeepAspectRatio, { 100, 200 }, upright },
        { turnedHeic, Qt::KeepAspectRatioByExpanding, { 300, 600 }, upright },
        { rotatedHeic, Qt::KeepAspectRatioByExpanding, { 300, 600 }, upright },
        { turnedJpeg, Qt::KeepAspectRatioByExpanding, { 300, 600 }, upright },
        { small, Qt::KeepAspectRatioByExpanding, { 40, 20 }, flat },
    };
    for (const auto &c : cases) {
        const QImage picture = ThumbnailMaker::pictureOf(c.path, { wideBox, c.mode });
        EXPECT_EQ(picture.size(), c.expected) << c.path.toStdString() << " " << c.mode;
        // The colours catch a picture that has the right size but is turned the wrong way or
        // turned twice.
        EXPECT_EQ(GalleryFixtures::quadrants(picture), c.colours) << c.path.toStdString() << " " << c.mode;
    }

    const QByteArray bytes = tree.read(QStringLiteral("flat.heic"));
    const QString cut = tree.writeFile(QStringLiteral("cut.heic"), bytes.left(bytes.size() / 2));
    // A file cut in half must give a null picture, not the part that could be decoded.
    EXPECT_TRUE(ThumbnailMaker::pictureOf(cut, { wideBox, Qt::KeepAspectRatioByExpanding }).isNull());
    EXPECT_TRUE(ThumbnailMaker::pictureOf(tree.path(QStringLiteral("missing.heic")), { wideBox }).isNull());
}

// A phone's photo goes to the shared cache upright, as a PNG any other program reads; a hostile
// one is remembered as failed, while a missing decoder leaves nothing to remember.
TEST(ThumbnailService, KeepsHEICThumbnailsInTheSharedCacheAndRemembersHostileOnes)
{
    TempTree tree;
    const QString photo = tree.path(QStringLiteral("IMG_0004.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(photo, GalleryFixtures::fourColours(400, 200), 6));
    const QString uri = QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded);
    ThumbnailService service;
    const QImage made = thumbnailOf(service, photo, 128).image;
    EXPECT_EQ(made.size(), QSize(64, 128));
    const QList<QColor> upright { GalleryFixtures::blue, GalleryFixtures::red, GalleryFixtures::yellow,
        GalleryFixtures::green };
    EXPECT_EQ(GalleryFixtures::quadrants(made), upright);
    const QString cached = cacheRoot() + QStringLiteral("/normal/") + entryName(uri);
    QFile entry(cached);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The first bytes are read directly because QImage looks at the contents and would load
    // another format under a .png name just as well.
    EXPECT_EQ(entry.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage stored(cached);
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::URI")), uri);
    EXPECT_EQ(GalleryFixtures::quadrants(stored), upright);

    // A peer without the decoder is answered from the cache.
    ThumbnailService::Options withoutDecoder;
    // Only the decoder is replaced; the peer shares the cache folder with the first service and so
    // finds the entry made above.
    withoutDecoder.tools.heifDecoder = tree.path(QStringLiteral("missing-decoder"));
    ThumbnailService peer(withoutDecoder);
    EXPECT_EQ(GalleryFixtures::quadrants(thumbnailOf(peer, photo, 128).image), upright);
    const QString other = tree.path(QStringLiteral("IMG_0005.heic"));
    // The copy has another path and therefore another URI, so no entry fits it and the missing
    // decoder is really needed.
    ASSERT_TRUE(QFile::copy(photo, other));
    EXPECT_TRUE(thumbnailOf(peer, other, 128).image.isNull());
    // This has to be checked before the damaged files below, which do create the folder.
    EXPECT_FALSE(QDir(cacheRoot() + QStringLiteral("/fail/corvalent")).exists());

    const QByteArray bytes = tree.read(QStringLiteral("IMG_0004.HEIC"));
    // The three files are derived from the good photo, so each differs from a working one in a
    // single respect. They go to the service that has its decoder, and the failure is thus the
    // file's own.
    for (const auto &[name, contents] : {
             std::pair { "truncated.heic", bytes.left(bytes.size() / 2) },
             std::pair { "iloc-bomb.heic", HeifFixtures::withLocationBomb(bytes) },
             std::pair { "huge.heic", HeifFixtures::withDeclaredSize(bytes, { 16000, 16000 }) },
         }) {
        const Thumbnail none = thumbnailOf(service, tree.writeFile(QString::fromLatin1(name), contents), 128);
        EXPECT_TRUE(none.image.isNull()) << name;
        EXPECT_FALSE(none.error.isEmpty()) << name;
    }
    EXPECT_EQ(entryNames(cacheRoot() + QStringLiteral("/fail/corvalent")).size(), 3);
}

TEST(ThumbnailService, RemembersFilesThatCannotBeReadUntilTheyChange)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("broken.png"), "not a picture");
    // The time is fixed so that the mended file can be given the very same one below.
    setModified(path, 1700000000);
    ThumbnailService service;
    EXPECT_TRUE(thumbnailOf(service, path, 128).image.isNull());
    ASSERT_EQ(entryNames(cacheRoot() + QStringLiteral("/fail/corvalent")).size(), 1);

    // Mended in the same second but with a new size: the mark no longer stands for it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(encoded(filled({ 20, 10 }, Qt::green), "png"));
    file.close();
    // Writing has moved the time on; setting it back leaves the size as the one difference the
    // mark can be told apart by.
    setModified(path, 1700000000);
    EXPECT_EQ(thumbnailOf(service, path, 128).image.size(), QSize(20, 10));
}

TEST(ThumbnailService, KeepsNothingForPrivateTemporaryFilesNorForTheCacheItself)
{
    TempTree tree;
    ThumbnailService service;
    const QString cachedPicture
        = tree.writeFile(QStringLiteral("a.png"), encoded(filled({ 300, 300 }, Qt::green), "png"));
    ASSERT_FALSE(thumbnailOf(service, cachedPicture, 128).image.isNull());
    // There is a single entry at this point, so the first name in the folder is the one just made.
    const QString entry
        = cacheRoot() + QStringLiteral("/normal/") + entryNames(cacheRoot() + QStringLiteral("/normal")).value(0);
    // A thumbnail of a cache entry is handed out but must not become an entry itself, or browsing
    // the cache would keep filling it.
    ASSERT_FALSE(thumbnailOf(service, entry, 128).image.isNull());

    const QString base = AppPaths::privateTempBase();
    const QString privateCopy = base + QStringLiteral("/preview.png");
    QFile::copy(cachedPicture, privateCopy);
    ASSERT_FALSE(thumbnailOf(service, privateCopy, 128).image.isNull());
    // Still the one entry of the first picture: neither the request for the entry nor the one for
    // the private copy has added to it.
    EXPECT_EQ(entryNames(cacheRoot() + QStringLiteral("/normal")).size(), 1);
    // The copy lies outside the TempTree, so it has to be removed by hand.
    QFile::remove(privateCopy);
}

TEST(ThumbnailService, SkipsARequestWithdrawnBeforeItStarts)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("a.png"), encoded(filled({ 300, 300 }, Qt::green), "png"));
    ThumbnailService service;
    // The flag is shared between the caller and the service and is already set when the request is
    // made, so the result does not depend on timing.
    const auto cancel = std::make_shared<std::atomic_bool>(true);
    EXPECT_TRUE(awaitTask(service.thumbnail(QUrl::fromLocalFile(path), 128, cancel)).image.isNull());
    // Not even the cache folder may have been created, which shows that the request was dropped
    // before any work on it.
    EXPECT_FALSE(QDir(cacheRoot()).exists());
}

TEST(ThumbnailService, AnswersWhatHasNotStartedAtOnceWhenItCloses)
{
    TempTree tree;
    // Each started script adds one line to this file, so its line count is the number of runs.
    const QString runs = tree.path(QStringLiteral("runs"));
    ThumbnailService::Options options;
    options.cacheRoot = tree.path(QStringLiteral("cache"));
    options.tools.videoThumbnailer
        = fakeThumbnailer(tree, QStringLiteral("echo run >> '%1'; sleep 0.2; exit 1").arg(runs));
    // Held by pointer so that the service can be destroyed in the middle of the test, while
    // requests are waiting.
    auto service = std::make_unique<ThumbnailService>(options);
    const int requests = 40;
    int answered = 0;
    const auto ask = [](ThumbnailService &service, QUrl url, int &answered) -> QCoro::Task<> {
        co_await service.thumbnail(url, 128);
        ++answered;
    };
    for (int index = 0; index < requests; ++index)
        ask(*service,
            QUrl::fromLocalFile(tree.writeFile(QStringLiteral("clip-%1.mp4").arg(index),
                QByteArray("\0\0\0\x18"
                           "ftypisom",
                    12))),
            answered);
    // Waits for the first script to start, so the service is closed with work under way and not
    // before it has begun.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(runs); }));
    service.reset();
    // All 40 tasks must still be answered after the service is gone; one left suspended would keep
    // its caller waiting for good.
    ASSERT_TRUE(waitUntil([&] { return answered == requests; }));
    QFile file(runs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Fewer than 20 of the 40 scripts may have run: the remaining requests were answered without
    // starting the thumbnailer.
    EXPECT_LT(file.readAll().count('\n'), requests / 2);
}
