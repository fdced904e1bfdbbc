// The HEIF item reader against crafted files: whatever a count or size in the file says, the
// reader takes no more than the file's bytes allow. Each file is read by a helper process whose
// memory is held to a bound (see HeifReaderProbe.cpp), so a reader that believes a count dies
// there instead of taking the machine's memory.
#include "platform/HeifPrimaryPicture.h"
#include "platform/FileAccess.h"
#include "platform/HeifDecoder.h"
#include "support/HeifFixtures.h"
#include "support/TestSupport.h"

#include "pane/gallery/GalleryFixtures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray be(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int index = bytes - 1; index >= 0; --index, value >>= 8)
        out[index] = char(value & 0xff);
    return out;
}

QByteArray box(const char *type, const QByteArray &body)
{
    return be(quint64(8 + body.size()), 4) + QByteArray(type, 4) + body;
}

QByteArray fullBox(const char *type, int version, quint32 flags, const QByteArray &body)
{
    return box(type, be(quint64(version), 1) + be(flags, 3) + body);
}

// The TIFF block an EXIF item carries, behind its 4-byte header offset.
const QByteArray exifTiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);

QByteArray infe(quint16 id, const char *type)
{
    return fullBox("infe", 2, 0, be(id, 2) + be(0, 2) + QByteArray(type, 4) + QByteArray(1, '\0'));
}

// A picture item 1 of 64 × 48 and an EXIF item 2 describing it, held in the "idat" box; each
// part can be replaced by a crafted one.
struct HeifParts {
    QByteArray iloc = fullBox("iloc", 1, 0,
        be(0x4400, 2) + be(2, 2) // 4-byte offsets and lengths, two items
            + be(1, 2) + be(0, 2) + be(0, 2) + be(1, 2) + be(0, 4) + be(1, 4) + be(2, 2) + be(1, 2) + be(0, 2)
            + be(1, 2) + be(0, 4) + be(4 + exifTiff.size(), 4));
    QByteArray iinf = fullBox("iinf", 0, 0, be(2, 2) + infe(1, "hvc1") + infe(2, "Exif"));
    QByteArray ipma = fullBox("ipma", 0, 0, be(1, 4) + be(1, 2) + be(1, 1) + be(0x81, 1));
    QByteArray iref = fullBox("iref", 0, 0, box("cdsc", be(2, 2) + be(1, 2) + be(1, 2)));
    QByteArray idat = box("idat", be(0, 4) + exifTiff);
    QByteArray extra; // appended inside "meta"
    QByteArray properties; // after the size in "ipco"

    QByteArray file() const
    {
        const QByteArray ipco = box("ipco", fullBox("ispe", 0, 0, be(64, 4) + be(48, 4)) + properties);
        const QByteArray meta = fullBox("meta", 0, 0,
            fullBox("pitm", 0, 0, be(1, 2)) + iinf + iloc + box("iprp", ipco + ipma) + iref + idat + extra);
        return box("ftyp", QByteArray("heic") + be(0, 4) + "mif1heic") + meta;
    }
};

// The probe's report on `contents`, read with the memory it may take beyond its start bounded.
QString probe(TempTree &tree, const QString &name, const QByteArray &contents)
{
    QProcess process;
    process.start(QStringLiteral(HEIF_PROBE), { tree.writeFile(name, contents), QStringLiteral("64") });
    if (!process.waitForFinished(120'000))
        return QStringLiteral("still running");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("died (%1, %2)").arg(int(process.exitStatus())).arg(process.exitCode());
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(HeifPrimaryPicture, ReadsEveryCraftedFileWithinBoundedMemory)
{
    TempTree tree;
    const QString whole = QStringLiteral("size 64x48 exif %1").arg(exifTiff.size());
    const auto with = [](auto change) {
        HeifParts parts;
        change(parts);
        return parts.file();
    };
    // Items with extents of no bytes: nothing is read for them, however many they claim.
    const auto emptyExtents = [](quint64 items, quint16 extents) {
        QByteArray body = be(0x0000, 2) + be(items, 2);
        for (quint64 item = 0; item < items; ++item)
            body += be(2 + item, 2) + be(0, 2) + be(0, 2) + be(extents, 2);
        return fullBox("iloc", 1, 0, body);
    };
    const QByteArray oneExtentOfNoBytes = with([&](HeifParts &p) { p.iloc = emptyExtents(1, 1); });
    const struct {
        const char *name;
        QByteArray contents;
        QString expected;
    } cases[] = {
        { "sound", HeifParts().file(), whole },
        { "iloc extents of no bytes", with([&](HeifParts &p) { p.iloc = emptyExtents(2000, 0xffff); }),
            QStringLiteral("size 64x48 exif 0") },
        // A length of 0 reaches to the end of the file: all of it is the item, behind the first 4
        // bytes (the "ftyp" box's size, read as the TIFF header's offset) and the 24 they skip.
        { "iloc one extent of no bytes", oneExtentOfNoBytes,
            QStringLiteral("size 64x48 exif %1").arg(oneExtentOfNoBytes.size() - 28) },
        { "iloc item count past the box",
            with([](HeifParts &p) { p.iloc = fullBox("iloc", 2, 0, be(0x4400, 2) + be(0xffffffff, 4)); }),
            QStringLiteral("size 64x48 exif 0") },
        { "iloc extent count past the box", with([](HeifParts &p) {
             p.iloc = fullBox(
                 "iloc", 1, 0, be(0x4400, 2) + be(1, 2) + be(2, 2) + be(1, 2) + be(0, 2) + be(0xffff, 2) + be(0, 8));
         }),
            QStringLiteral("size 64x48 exif 0") },
        { "EXIF extent past the file", with([](HeifParts &p) {
             p.iloc = fullBox("iloc", 1, 0,
                 be(0x8800, 2) + be(1, 2) + be(2, 2) + be(0, 2) + be(0, 2) + be(1, 2) + be(quint64(1) << 40, 8)
                     + be(4 * 1024 * 1024 - 1, 8));
         }),
            QStringLiteral("size 64x48 exif 0") },
        { "EXIF extent of every byte", with([](HeifParts &p) {
             p.iloc = fullBox("iloc", 1, 0,
                 be(0x8800, 2) + be(1, 2) + be(2, 2) + be(1, 2) + be(0, 2) + be(1, 2) + be(0, 8) + be(~quint64(0), 8));
         }),
            QStringLiteral("size 64x48 exif 0") },
        { "ipma entry count past the box",
            with([](HeifParts &p) { p.ipma = fullBox("ipma", 0, 0, be(0xffffffff, 4) + be(1, 2)); }),
            QStringLiteral("size -1x-1 exif %1").arg(exifTiff.size()) },
        { "ipma property count past the entry", with([](HeifParts &p) {
             p.ipma = fullBox("ipma", 1, 1, be(1, 4) + be(1, 4) + be(0xff, 1) + be(0x8001, 2));
         }),
            QStringLiteral("size -1x-1 exif %1").arg(exifTiff.size()) },
        { "cdsc count past the box", with([](HeifParts &p) {
             p.iref = fullBox("iref", 1, 0, box("cdsc", be(2, 4) + be(0xffff, 2) + be(1, 4)));
         }),
            whole },
        { "iinf count past the box", with([](HeifParts &p) {
             p.iinf = fullBox("iinf", 1, 0, be(0xffffffff, 4) + infe(1, "hvc1") + infe(2, "Exif"));
         }),
            whole },
        { "many EXIF items, each with its extents", with([](HeifParts &p) {
             QByteArray entries;
             QByteArray locations = be(0x4400, 2) + be(20000, 2);
             for (quint16 id = 100; id < 20100; ++id) {
                 entries += infe(id, "Exif");
                 locations += be(id, 2) + be(1, 2) + be(0, 2) + be(1, 2) + be(0, 4) + be(1, 4);
             }
             p.iinf = fullBox("iinf", 0, 0, be(20000, 2) + entries);
             p.iloc = fullBox("iloc", 1, 0, locations);
         }),
            QStringLiteral("size 64x48 exif 0") },
        { "meta box larger than the file",
            box("ftyp", QByteArray("heic") + be(0, 4)) + be(0xfffffff0, 4) + "meta" + be(0, 4),
            QStringLiteral("none") },
        { "meta box of 64-bit size past the file",
            box("ftyp", QByteArray("heic") + be(0, 4)) + be(1, 4) + "meta" + be(~quint64(0) >> 1, 8) + be(0, 4),
            QStringLiteral("none") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.contents.size(), 1024 * 1024);
        const QString name
            = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".heic");
        EXPECT_EQ(probe(tree, name, c.contents).toStdString(), c.expected.toStdString());
    }
}

// A real encoder's photo reads the same through the helper as in this process.
TEST(HeifPrimaryPicture, ReadsAnEncodersPhoto)
{
    TempTree tree;
    QImage picture(120, 50, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString jpeg = tree.path(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(picture.save(jpeg));
    const QString heic = tree.path(QStringLiteral("photo.heic"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/heif-enc"), { jpeg, QStringLiteral("-o"), heic }), 0);
    const int fd = ::open(QFile::encodeName(heic).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::optional<HeifPrimaryPicture> read = readHeifPrimaryPicture(fd);
    ::close(fd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size, QSize(120, 50));
    QFile file(heic);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(probe(tree, QStringLiteral("copy.heic"), file.readAll()).toStdString(), "size 120x50 exif 0");
}

namespace {

// A TIFF structure whose first directory holds `entries` (tag, type, count, value), in the byte
// order `order` ("II" or "MM").
QByteArray tiffWith(const char *order, const QList<std::array<quint32, 4>> &entries)
{
    const bool little = QByteArrayView(order) == "II";
    const auto field = [little](quint64 value, int size) {
        QByteArray bytes = be(value, size);
        if (little)
            std::reverse(bytes.begin(), bytes.end());
        return bytes;
    };
    QByteArray tiff = QByteArray(order, 2) + field(42, 2) + field(8, 4) + field(quint64(entries.size()), 2);
    for (const auto &[tag, type, count, value] : entries)
        tiff += field(tag, 2) + field(type, 2) + field(count, 4) + field(value, 2) + QByteArray(2, '\0');
    return tiff + QByteArray(4, '\0');
}

std::optional<HeifPrimaryPicture> readFrom(TempTree &tree, const QByteArray &contents)
{
    const QString path = tree.writeFile(QStringLiteral("read.heic"), contents);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::optional<HeifPrimaryPicture> read = readHeifPrimaryPicture(fd);
    ::close(fd);
    return read;
}

} // namespace

TEST(HeifPrimaryPicture, ReadsTheOrientationTagOfEitherByteOrderAndNothingPastItsBytes)
{
    const struct {
        const char *name;
        QByteArray tiff;
        quint32 expected;
    } cases[] = {
        { "little-endian 6", tiffWith("II", { { 0x0100, 3, 1, 64 }, { 0x0112, 3, 1, 6 } }), 6 },
        { "big-endian 8", tiffWith("MM", { { 0x0112, 3, 1, 8 } }), 8 },
        { "no tag", exifTiff, 1 },
        { "a code past 8", tiffWith("II", { { 0x0112, 3, 1, 9 } }), 1 },
        { "a tag of another type", tiffWith("II", { { 0x0112, 4, 1, 6 } }), 1 },
        { "the directory cut short", tiffWith("MM", { { 0x0100, 3, 1, 64 }, { 0x0112, 3, 1, 6 } }).chopped(10), 1 },
        { "a directory past the end", QByteArray("II\x2a\0\xff\xff\0\0", 8), 1 },
        { "nothing", QByteArray(), 1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(tiffOrientation(c.tiff), c.expected) << c.name;
}

// A camera's tag turns the picture only when the file has no rotation or mirror of its own.
TEST(HeifPrimaryPicture, TheFilesOwnRotationOrMirrorOverridesTheCamerasTag)
{
    TempTree tree;
    const QByteArray tagged = tiffWith("II", { { 0x0112, 3, 1, 6 } });
    const auto parts = [&](const char *property) {
        HeifParts p;
        p.idat = box("idat", be(0, 4) + tagged);
        p.iloc = fullBox("iloc", 1, 0,
            be(0x4400, 2) + be(2, 2) + be(1, 2) + be(0, 2) + be(0, 2) + be(1, 2) + be(0, 4) + be(1, 4) + be(2, 2)
                + be(1, 2) + be(0, 2) + be(1, 2) + be(0, 4) + be(4 + tagged.size(), 4));
        if (property) {
            p.properties = box(property, QByteArray(1, '\x01'));
            p.ipma = fullBox("ipma", 0, 0, be(1, 4) + be(1, 2) + be(2, 1) + be(0x81, 1) + be(0x82, 1));
        }
        return p.file();
    };
    const struct {
        const char *property;
        bool transformed;
        quint32 orientation;
    } cases[] = { { nullptr, false, 6 }, { "irot", true, 1 }, { "imir", true, 1 }, { "clap", false, 6 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.property ? c.property : "none");
        const std::optional<HeifPrimaryPicture> read = readFrom(tree, parts(c.property));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->transformed, c.transformed);
        EXPECT_EQ(read->orientationAfterTransformations(), c.orientation);
    }
}

// A length of 0 reaches to the end of the source the item lies in, the "idat" box or the file;
// the item still has to start inside it.
TEST(HeifPrimaryPicture, AnExtentOfNoLengthReachesTheEndOfItsSource)
{
    TempTree tree;
    const QByteArray item = be(0, 4) + tiffWith("MM", { { 0x0112, 3, 1, 6 } });
    // The EXIF item's location: in the "idat" box (construction method 1) or in the file (0).
    const auto exifAt = [](int method, quint64 offset, quint64 length) {
        return fullBox("iloc", 1, 0,
            be(0x4400, 2) + be(2, 2) + be(1, 2) + be(0, 2) + be(0, 2) + be(1, 2) + be(0, 4) + be(1, 4) + be(2, 2)
                + be(method, 2) + be(0, 2) + be(1, 2) + be(offset, 4) + be(length, 4));
    };
    const auto inIdat = [&](quint64 offset, quint64 length) {
        HeifParts p;
        p.idat = box("idat", item);
        p.iloc = exifAt(1, offset, length);
        return p.file();
    };
    // The item as the last bytes of the file, in a box of its own after "meta"; the location's
    // fields keep their size, so the file's length is known before they are filled in.
    const auto atTheEnd = [&](qint64 offsetPastTheEnd, quint64 length) {
        HeifParts p;
        const qsizetype start = p.file().size() + 8;
        p.iloc = exifAt(0, quint64(start + offsetPastTheEnd), length);
        return p.file() + box("mdat", item);
    };
    const struct {
        const char *name;
        QByteArray contents;
        qsizetype exifSize;
        quint32 orientation;
    } cases[] = {
        { "in idat, to its end", inIdat(0, 0), item.size() - 4, 6 },
        { "in idat, the whole of it given", inIdat(0, quint64(item.size())), item.size() - 4, 6 },
        { "in idat, past its end", inIdat(quint64(item.size()) + 1, 0), 0, 1 },
        { "in idat, at its very end", inIdat(quint64(item.size()), 0), 0, 1 },
        // The box is read into memory with the rest of "meta": a length past it would read beyond.
        { "in idat, longer than it", inIdat(0, quint64(item.size()) + 1), 0, 1 },
        { "in idat, longer than it by megabytes", inIdat(0, 4 * 1024 * 1024 - 1), 0, 1 },
        { "in the file, to its end", atTheEnd(0, 0), item.size() - 4, 6 },
        { "in the file, the whole of it given", atTheEnd(0, quint64(item.size())), item.size() - 4, 6 },
        { "in the file, past its end", atTheEnd(item.size() + 1, 0), 0, 1 },
        { "in the file, at its very end", atTheEnd(item.size(), 0), 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HeifPrimaryPicture> read = readFrom(tree, c.contents);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size, QSize(64, 48));
        EXPECT_EQ(read->exifTiff.size(), c.exifSize);
        EXPECT_EQ(read->orientationAfterTransformations(), c.orientation);
    }
}

// A photo whose EXIF item was written with a length of 0, as the last bytes of the file, keeps its
// orientation: it shows upright.
TEST(HeifPrimaryPicture, AnEncodersPhotoWhoseExifReachesTheEndIsTurnedByIt)
{
    TempTree tree;
    const QString sideways = tree.path(QStringLiteral("sideways.heic"));
    ASSERT_TRUE(HeifFixtures::encode(sideways, GalleryFixtures::fourColours(120, 80), 6));
    const QString path = tree.writeFile(QStringLiteral("to-the-end.heic"),
        HeifFixtures::withExifReachingTheEnd(tree.read(QStringLiteral("sideways.heic"))));
    const UniqueFd file = FileAccess::openForReading(path);
    const std::optional<HeifPrimaryPicture> read = readHeifPrimaryPicture(file.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size, QSize(120, 80));
    EXPECT_EQ(tiffOrientation(read->exifTiff), 6u);
    EXPECT_EQ(read->orientationAfterTransformations(), 6u);
    const HeifDecoder::Result decoded = HeifDecoder::decode(file, { 0, std::chrono::seconds(30), 0, {} });
    ASSERT_EQ(decoded.status, HeifDecoder::Status::decoded);
    EXPECT_EQ(decoded.size, QSize(80, 120));
    using namespace GalleryFixtures;
    EXPECT_EQ(quadrants(decoded.image), QList<QColor>({ blue, red, yellow, green }));
}
