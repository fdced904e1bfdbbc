#include "platform/HeifPrimaryPicture.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A phone's item boxes take a few kilobytes and its EXIF block some more: these bound what a
// damaged or hostile file can make a worker read.
constexpr qint64 heifMetaLimit = 16 * 1024 * 1024;
constexpr qint64 heifExifLimit = 4 * 1024 * 1024;
constexpr int heifTopLevelBoxLimit = 64;
// An EXIF item is stored in one piece; a few more are allowed, not the thousands a count invites.
constexpr quint64 heifExtentLimit = 64;

bool readHeifBytes(int fd, qint64 offset, char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, data, size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        offset += got;
        data += got;
        length -= got;
    }
    return true;
}

// Big-endian fields of a box; a read past its end fails the reader, and every later read gives 0.
class HeifFieldReader {
public:
    explicit HeifFieldReader(QByteArrayView bytes)
        : bytes(bytes)
    {
    }

    bool ok() const { return valid; }
    bool atEnd() const { return !valid || position >= bytes.size(); }
    qsizetype offset() const { return position; }

    // An unsigned field of 0 to 8 bytes, as the boxes' size nibbles allow.
    quint64 number(qint64 size)
    {
        if (!valid || size < 0 || size > 8 || bytes.size() - position < size) {
            valid = false;
            return 0;
        }
        quint64 value = 0;
        for (qint64 index = 0; index < size; ++index)
            value = value << 8 | quint8(bytes[position + index]);
        position += size;
        return value;
    }

    QByteArrayView take(quint64 length)
    {
        if (!valid || length > quint64(bytes.size() - position)) {
            valid = false;
            return {};
        }
        const QByteArrayView part = bytes.sliced(position, qsizetype(length));
        position += qsizetype(length);
        return part;
    }

    QByteArrayView rest() { return take(quint64(bytes.size() - position)); }

    // Whether `count` entries of `entrySize` bytes each are left to read; fails the reader if not.
    // Entries of no bytes read nothing, so at most one of them is believed.
    bool holds(quint64 count, quint64 entrySize)
    {
        const quint64 left = valid ? quint64(bytes.size() - position) : 0;
        if (!valid || (entrySize == 0 ? count > 1 : count > left / entrySize))
            valid = false;
        return valid;
    }

private:
    QByteArrayView bytes;
    qsizetype position = 0;
    bool valid = true;
};

struct HeifBox {
    QByteArrayView type;
    QByteArrayView body;
};

// The boxes laid end to end in `bytes`; the list ends at the first one whose size does not fit.
QList<HeifBox> heifChildBoxes(QByteArrayView bytes)
{
    QList<HeifBox> boxes;
    HeifFieldReader reader(bytes);
    while (!reader.atEnd()) {
        const qsizetype start = reader.offset();
        quint64 size = reader.number(4);
        const QByteArrayView type = reader.take(4);
        if (size == 1)
            size = reader.number(8);
        else if (size == 0)
            size = quint64(bytes.size() - start);
        const quint64 header = quint64(reader.offset() - start);
        if (!reader.ok() || size < header)
            break;
        const QByteArrayView body = reader.take(size - header);
        if (!reader.ok())
            break;
        boxes.append({ type, body });
    }
    return boxes;
}

// The body of the file's top-level "meta" box; none unless the file starts as an ISO media file.
std::optional<QByteArray> readHeifMetaBox(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    const qint64 fileSize = status.st_size;
    qint64 offset = 0;
    for (int index = 0; index < heifTopLevelBoxLimit && fileSize - offset >= 8; ++index) {
        char header[16];
        if (!readHeifBytes(fd, offset, header, 8))
            return std::nullopt;
        HeifFieldReader reader(QByteArrayView(header, 8));
        quint64 size = reader.number(4);
        const QByteArrayView type = reader.take(4);
        qint64 headerSize = 8;
        if (size == 1) {
            if (!readHeifBytes(fd, offset + 8, header + 8, 8))
                return std::nullopt;
            size = HeifFieldReader(QByteArrayView(header + 8, 8)).number(8);
            headerSize = 16;
        } else if (size == 0) {
            size = quint64(fileSize - offset);
        }
        if (size < quint64(headerSize) || size > quint64(fileSize - offset))
            return std::nullopt;
        if (index == 0 && type != "ftyp")
            return std::nullopt;
        if (type == "meta") {
            const qint64 length = qint64(size) - headerSize;
            if (length > heifMetaLimit)
                return std::nullopt;
            QByteArray body(length, Qt::Uninitialized);
            if (!readHeifBytes(fd, offset + headerSize, body.data(), length))
                return std::nullopt;
            return body;
        }
        offset += qint64(size);
    }
    return std::nullopt;
}

struct HeifExtent {
    quint64 offset = 0;
    quint64 length = 0;
};

struct HeifItemLocation {
    int constructionMethod = 0; // 0: in the file, 1: in the "idat" box
    quint64 baseOffset = 0;
    QList<HeifExtent> extents;
};

// Only what concerns the primary item and the EXIF items is kept: a file names up to 2^32 items,
// and keeping each of them would let a small file fill the memory.
struct HeifItems {
    std::optional<quint32> primary;
    QList<quint32> exifItems; // in the file's order
    QSet<quint32> exifIds;
    QHash<quint32, HeifItemLocation> locations; // of the EXIF items
    QSize primarySize;
    bool primaryTransformed = false;
    QSet<quint32> exifDescribingPrimary; // "cdsc" references from an EXIF item to the primary
    QByteArrayView idat;
};

// A full box's version, its flags in `flags`.
int heifFullBoxVersion(HeifFieldReader &reader, quint32 *flags = nullptr)
{
    const int version = int(reader.number(1));
    const quint32 bits = quint32(reader.number(3));
    if (flags)
        *flags = bits;
    return version;
}

void readHeifItemInfo(QByteArrayView body, HeifItems &items)
{
    HeifFieldReader reader(body);
    const int version = heifFullBoxVersion(reader);
    reader.number(version == 0 ? 2 : 4); // the entry count: the boxes themselves are counted
    for (const HeifBox &entry : heifChildBoxes(reader.rest())) {
        if (entry.type != "infe")
            continue;
        HeifFieldReader fields(entry.body);
        const int entryVersion = heifFullBoxVersion(fields);
        if (entryVersion < 2)
            continue; // no item type before version 2
        const auto id = quint32(fields.number(entryVersion == 2 ? 2 : 4));
        fields.number(2); // protection index
        if (fields.take(4) == "Exif" && fields.ok() && !items.exifIds.contains(id)) {
            items.exifItems.append(id);
            items.exifIds.insert(id);
        }
    }
}

void readHeifItemLocations(QByteArrayView body, HeifItems &items)
{
    HeifFieldReader reader(body);
    const int version = heifFullBoxVersion(reader);
    const quint64 sizes = reader.number(2);
    const qint64 offsetSize = qint64(sizes >> 12 & 0xf);
    const qint64 lengthSize = qint64(sizes >> 8 & 0xf);
    const qint64 baseOffsetSize = qint64(sizes >> 4 & 0xf);
    const bool indexed = version == 1 || version == 2;
    const qint64 indexSize = indexed ? qint64(sizes & 0xf) : 0;
    const qint64 idSize = version < 2 ? 2 : 4;
    const quint64 count = reader.number(idSize);
    // An item: its id, construction method, data reference, base offset and extent count.
    const qint64 itemSize = idSize + (indexed ? 2 : 0) + 2 + baseOffsetSize + 2;
    const qint64 extentSize = indexSize + offsetSize + lengthSize;
    if (!reader.holds(count, quint64(itemSize)))
        return;
    for (quint64 item = 0; item < count && reader.ok(); ++item) {
        HeifItemLocation location;
        const auto id = quint32(reader.number(idSize));
        if (indexed)
            location.constructionMethod = int(reader.number(2) & 0xf);
        reader.number(2); // data reference: 0, this file
        location.baseOffset = reader.number(baseOffsetSize);
        const quint64 extents = reader.number(2);
        if (!reader.holds(extents, quint64(extentSize)))
            return;
        const bool wanted = items.exifIds.contains(id) && extents <= heifExtentLimit;
        for (quint64 extent = 0; extent < extents && reader.ok(); ++extent) {
            reader.number(indexSize);
            const quint64 offset = reader.number(offsetSize);
            const quint64 length = reader.number(lengthSize);
            if (wanted)
                location.extents.append({ offset, length });
        }
        if (reader.ok() && wanted)
            items.locations.insert(id, location);
    }
}

void readHeifItemProperties(QByteArrayView body, HeifItems &items)
{
    QList<HeifBox> properties;
    QList<QByteArrayView> associations;
    for (const HeifBox &box : heifChildBoxes(body)) {
        if (box.type == "ipco")
            properties = heifChildBoxes(box.body);
        else if (box.type == "ipma")
            associations.append(box.body);
    }
    for (QByteArrayView association : associations) {
        HeifFieldReader reader(association);
        quint32 flags = 0;
        const int version = heifFullBoxVersion(reader, &flags);
        const qint64 idSize = version < 1 ? 2 : 4;
        const qint64 propertySize = (flags & 1) ? 2 : 1;
        const quint64 entries = reader.number(4);
        if (!reader.holds(entries, quint64(idSize + 1)))
            continue;
        for (quint64 entry = 0; entry < entries && reader.ok(); ++entry) {
            const auto id = quint32(reader.number(idSize));
            const quint64 count = reader.number(1);
            if (!reader.holds(count, quint64(propertySize)))
                break;
            for (quint64 index = 0; index < count && reader.ok(); ++index) {
                // The top bit says whether the property is essential; the rest is its 1-based index.
                const quint64 property = propertySize == 2 ? reader.number(2) & 0x7fff : reader.number(1) & 0x7f;
                if (!items.primary || id != *items.primary || property == 0 || property > quint64(properties.size()))
                    continue;
                const HeifBox &box = properties.at(qsizetype(property - 1));
                if (box.type == "irot" || box.type == "imir")
                    items.primaryTransformed = true;
                if (box.type != "ispe")
                    continue;
                HeifFieldReader extent(box.body);
                heifFullBoxVersion(extent);
                const quint64 width = extent.number(4);
                const quint64 height = extent.number(4);
                if (extent.ok() && width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX)
                    items.primarySize = QSize(int(width), int(height));
            }
        }
    }
}

void readHeifItemReferences(QByteArrayView body, HeifItems &items)
{
    HeifFieldReader reader(body);
    const qint64 idSize = heifFullBoxVersion(reader) == 0 ? 2 : 4;
    for (const HeifBox &reference : heifChildBoxes(reader.rest())) {
        if (reference.type != "cdsc")
            continue;
        HeifFieldReader fields(reference.body);
        const auto from = quint32(fields.number(idSize));
        const quint64 count = fields.number(2);
        if (!fields.holds(count, quint64(idSize)))
            continue;
        for (quint64 index = 0; index < count && fields.ok(); ++index) {
            const auto to = quint32(fields.number(idSize));
            if (fields.ok() && items.primary && to == *items.primary && items.exifIds.contains(from))
                items.exifDescribingPrimary.insert(from);
        }
    }
}

// Two passes: which items are the primary and the EXIF ones, then what is kept of them.
HeifItems readHeifItems(QByteArrayView meta)
{
    HeifItems items;
    HeifFieldReader reader(meta);
    heifFullBoxVersion(reader);
    const QList<HeifBox> boxes = heifChildBoxes(reader.rest());
    for (const HeifBox &box : boxes) {
        if (box.type == "pitm") {
            HeifFieldReader fields(box.body);
            const quint64 id = fields.number(heifFullBoxVersion(fields) == 0 ? 2 : 4);
            if (fields.ok())
                items.primary = quint32(id);
        } else if (box.type == "iinf") {
            readHeifItemInfo(box.body, items);
        } else if (box.type == "idat") {
            items.idat = box.body;
        }
    }
    for (const HeifBox &box : boxes) {
        if (box.type == "iloc")
            readHeifItemLocations(box.body, items);
        else if (box.type == "iprp")
            readHeifItemProperties(box.body, items);
        else if (box.type == "iref")
            readHeifItemReferences(box.body, items);
    }
    return items;
}

// The EXIF item that describes the primary picture, else the first one.
std::optional<quint32> heifExifItem(const HeifItems &items)
{
    for (quint32 id : items.exifItems) {
        if (items.exifDescribingPrimary.contains(id))
            return id;
    }
    if (items.exifItems.isEmpty())
        return std::nullopt;
    return items.exifItems.constFirst();
}

QByteArray readHeifItemData(int fd, const HeifItems &items, const HeifItemLocation &location)
{
    const bool inFile = location.constructionMethod == 0;
    if (!inFile && location.constructionMethod != 1)
        return {};
    struct stat status { };
    if (inFile && ::fstat(fd, &status) != 0)
        return {};
    // What the extents lie in: the file, or the "idat" box.
    const quint64 sourceSize = inFile ? quint64(status.st_size) : quint64(items.idat.size());
    QByteArray data;
    for (const HeifExtent &extent : location.extents) {
        const quint64 start = location.baseOffset + extent.offset;
        if (start < location.baseOffset || start > sourceSize)
            return {};
        // A length of 0 reaches to the end of the source.
        const quint64 length = extent.length == 0 ? sourceSize - start : extent.length;
        if (length == 0 || length > sourceSize - start || length > quint64(heifExifLimit - data.size()))
            return {};
        if (inFile) {
            const qsizetype end = data.size();
            data.resize(end + qsizetype(length));
            if (!readHeifBytes(fd, qint64(start), data.data() + end, qint64(length)))
                return {};
        } else {
            data.append(items.idat.sliced(qsizetype(start), qsizetype(length)));
        }
    }
    return data;
}

// An EXIF item starts with the offset of its TIFF header ("Exif\0\0" may come between).
QByteArray heifExifTiff(const QByteArray &item)
{
    HeifFieldReader reader(item);
    const quint64 headerOffset = reader.number(4);
    reader.take(headerOffset);
    const QByteArrayView tiff = reader.rest();
    return reader.ok() ? tiff.toByteArray() : QByteArray();
}

} // namespace

std::optional<HeifPrimaryPicture> readHeifPrimaryPicture(int fd)
{
    const std::optional<QByteArray> meta = readHeifMetaBox(fd);
    if (!meta)
        return std::nullopt;
    const HeifItems items = readHeifItems(*meta);
    if (!items.primary)
        return std::nullopt;
    HeifPrimaryPicture picture;
    picture.size = items.primarySize;
    picture.transformed = items.primaryTransformed;
    if (const std::optional<quint32> exif = heifExifItem(items); exif && items.locations.contains(*exif))
        picture.exifTiff = heifExifTiff(readHeifItemData(fd, items, items.locations.value(*exif)));
    return picture;
}

quint32 HeifPrimaryPicture::orientationAfterTransformations() const
{
    return transformed ? 1 : tiffOrientation(exifTiff);
}

quint32 tiffOrientation(QByteArrayView tiff)
{
    const QByteArrayView order = tiff.first(std::min<qsizetype>(tiff.size(), 2));
    if (order != "II" && order != "MM")
        return 1;
    const bool little = order == "II";
    // Read as big-endian fields, then swapped for the little-endian order.
    const auto field = [little](quint64 value, int bytes) {
        if (!little)
            return value;
        quint64 swapped = 0;
        for (int index = 0; index < bytes; ++index, value >>= 8)
            swapped = swapped << 8 | (value & 0xff);
        return swapped;
    };
    HeifFieldReader reader(tiff);
    reader.take(4); // byte order and 42
    const quint64 directory = field(reader.number(4), 4);
    if (!reader.ok() || directory < 8 || directory > quint64(tiff.size()))
        return 1;
    HeifFieldReader entries(tiff.sliced(qsizetype(directory)));
    const quint64 count = field(entries.number(2), 2);
    if (!entries.holds(count, 12))
        return 1;
    for (quint64 index = 0; index < count; ++index) {
        const quint64 tag = field(entries.number(2), 2);
        const quint64 type = field(entries.number(2), 2);
        const quint64 values = field(entries.number(4), 4);
        const quint64 value = field(entries.number(2), 2);
        entries.number(2);
        if (tag == 0x0112 && type == 3 && values == 1)
            return value >= 1 && value <= 8 ? quint32(value) : 1;
    }
    return 1;
}
