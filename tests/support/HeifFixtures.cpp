/*
 * Encodes pictures by running heif-enc and edits the resulting files as nested boxes. An edit
 * parses the bytes with boxes, changes a Box in place and puts the file together again with
 * written, which works out the sizes anew. Changes that alter the length of the "meta" box go
 * through withMeta, which shifts the file offsets in "iloc" by the difference.
 * withExifReachingTheEnd and withDeclaredSize keep that length and so do without it. A box or item
 * that an edit needs but cannot find raises std::runtime_error.
 */
#include "support/HeifFixtures.h"

#include "support/PhotoFixtures.h"

#include <QFile>
#include <QList>
#include <QProcess>

#include <functional>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace HeifFixtures {

namespace {

    // The size is not kept here: written derives it from the body, so a body may grow or shrink
    // freely.
    struct Box {
        QByteArray type;
        QByteArray body; // everything after the 8-byte header (a full box's version and flags too)
    };

    // The bytes 00 00 01 2c give 1 * 256 + 44 = 300. No bytes give 0, which is how a field of size
    // 0 reads.
    quint64 bigEndian(QByteArrayView bytes)
    {
        quint64 value = 0;
        for (const char byte : bytes)
            value = value << 8 | quint8(byte);
        return value;
    }

    // Filled from the last byte backwards: 300 in 4 bytes becomes 00 00 01 2c. High bytes that do
    // not fit `size` are dropped.
    QByteArray bigEndianBytes(quint64 value, int size)
    {
        QByteArray bytes(size, '\0');
        for (int index = size - 1; index >= 0; --index, value >>= 8)
            bytes[index] = char(value & 0xff);
        return bytes;
    }

    // heif-enc writes only 32-bit box sizes.
    QList<Box> boxes(QByteArrayView bytes)
    {
        QList<Box> list;
        qsizetype offset = 0;
        while (offset + 8 <= bytes.size()) {
            const qsizetype size = qsizetype(bigEndian(bytes.sliced(offset, 4)));
            // A size counts its own 8-byte header, so less than 8 cannot be stepped over. Parsing
            // ends there or at a box that overruns the data, and the list holds only the boxes
            // before it.
            if (size < 8 || offset + size > bytes.size())
                break;
            list.append(
                { bytes.sliced(offset + 4, 4).toByteArray(), bytes.sliced(offset + 8, size - 8).toByteArray() });
            offset += size;
        }
        return list;
    }

    QByteArray written(const QList<Box> &list)
    {
        QByteArray bytes;
        // The 8 is the header: a body of 1 byte makes a box of size 9.
        for (const Box &box : list)
            bytes += bigEndianBytes(quint64(box.body.size() + 8), 4) + box.type + box.body;
        return bytes;
    }

    // Gives the first box of that type, as a reference into `list`: changes reach the list itself,
    // and appending to the list may invalidate it.
    Box &child(QList<Box> &list, const char *type)
    {
        for (Box &box : list) {
            if (box.type == type)
                return box;
        }
        throw std::runtime_error(std::string("no box ") + type);
    }

    // Where a field of an item location lies in the "iloc" box's body, and its size.
    struct Field {
        // A position instead of a pointer, so that it fits any copy of the body with the same
        // layout. Size 0 means the file leaves the field out.
        qsizetype at = 0;
        int size = 0;
    };

    struct ItemLocation {
        quint64 id = 0;
        int method = 0; // 0: in the file
        Field baseOffset;
        QList<std::pair<Field, Field>> extents; // offset and length
    };

    QList<ItemLocation> itemLocations(const QByteArray &iloc)
    {
        const QByteArrayView body(iloc);
        const int version = quint8(body[0]);
        // Two sizes share each of these bytes: 0x44 means 4-byte offsets and 4-byte lengths.
        const int offsetSize = quint8(body[4]) >> 4;
        const int lengthSize = quint8(body[4]) & 0xf;
        const int baseOffsetSize = quint8(body[5]) >> 4;
        // Version 0 has no extent index; the later ones keep its size in the low half of the byte.
        const int indexSize = version == 0 ? 0 : quint8(body[5]) & 0xf;
        const int idSize = version < 2 ? 2 : 4;
        qsizetype at = 6;
        const quint64 count = bigEndian(body.sliced(at, idSize));
        at += idSize;
        QList<ItemLocation> locations;
        for (quint64 item = 0; item < count; ++item) {
            ItemLocation location;
            location.id = bigEndian(body.sliced(at, idSize));
            at += idSize;
            if (version >= 1) {
                // Only the low 4 bits of these two bytes hold the method.
                location.method = int(bigEndian(body.sliced(at, 2)) & 0xf);
                at += 2;
            }
            at += 2; // data reference
            location.baseOffset = { at, baseOffsetSize };
            at += baseOffsetSize;
            // Extents without fields (a bomb of them) have nothing to move: listing them would
            // take longer than the decoder is given.
            const quint64 extents = offsetSize + lengthSize + indexSize > 0 ? bigEndian(body.sliced(at, 2)) : 0;
            at += 2;
            for (quint64 extent = 0; extent < extents; ++extent) {
                // The index, where there is one, stands before the extent's offset and is skipped.
                at += indexSize;
                location.extents.append({ { at, offsetSize }, { at + offsetSize, lengthSize } });
                at += offsetSize + lengthSize;
            }
            locations.append(location);
        }
        return locations;
    }

    quint64 fieldValue(const QByteArray &body, Field field)
    {
        return bigEndian(QByteArrayView(body).sliced(field.at, field.size));
    }

    void setField(QByteArray &body, Field field, quint64 value)
    {
        // Replaces as many bytes as it writes, so the positions of all other fields stay right.
        body.replace(field.at, field.size, bigEndianBytes(value, field.size));
    }

    // Moves the file offsets of the items stored in the file (construction method 0) by `delta`.
    QByteArray movedLocations(const QByteArray &iloc, qint64 delta)
    {
        QByteArray body = iloc;
        const auto move = [&](Field field) { setField(body, field, quint64(qint64(fieldValue(body, field)) + delta)); };
        for (const ItemLocation &location : itemLocations(iloc)) {
            // Other methods do not count from the start of the file, so a longer "meta" box leaves
            // their offsets valid.
            if (location.method != 0)
                continue;
            // An extent lies at base plus offset, so just one of the two may move. With base 1000,
            // offset 20 and delta 10, the base becomes 1010 and the data is found at 1030; moving
            // both would give 1040.
            if (location.baseOffset.size > 0) {
                move(location.baseOffset);
                continue;
            }
            for (const auto &[offset, length] : location.extents) {
                if (offset.size > 0)
                    move(offset);
            }
        }
        return body;
    }

    // The id of the file's EXIF item.
    quint64 exifItem(const QByteArray &iinf)
    {
        const int version = quint8(iinf[0]);
        // The entries follow 4 bytes of version and flags and a count of 2 bytes in version 0, 4
        // in later ones: hence 6 or 8.
        for (const Box &entry : boxes(QByteArrayView(iinf).sliced(version == 0 ? 6 : 8))) {
            const int entryVersion = quint8(entry.body[0]);
            const int idSize = entryVersion == 2 ? 2 : 4;
            // The item type comes after version and flags (4), the id (2 or 4) and a 2-byte
            // protection index, so at byte 8 when the id has 2 bytes.
            if (entry.type == "infe" && entryVersion >= 2 && entry.body.mid(4 + idSize + 2, 4) == "Exif")
                return bigEndian(QByteArrayView(entry.body).sliced(4, idSize));
        }
        throw std::runtime_error("no EXIF item");
    }

    // Rewrites the children of the "meta" box with `change`; the items stored after it move along.
    QByteArray withMeta(const QByteArray &heif, const std::function<void(QList<Box> &)> &change)
    {
        QList<Box> top = boxes(heif);
        Box &meta = child(top, "meta");
        // "meta" is a full box: its children start after 4 bytes of version and flags, which are
        // put back below.
        QList<Box> children = boxes(QByteArrayView(meta.body).sliced(4));
        const qsizetype before = written(children).size();
        change(children);
        const qint64 delta = written(children).size() - before;
        Box &iloc = child(children, "iloc");
        // Looked up after `change`, which may have replaced the box. The new offsets take the same
        // room as the old, so `delta` still holds after this step.
        iloc.body = movedLocations(iloc.body, delta);
        meta.body = meta.body.left(4) + written(children);
        return written(top);
    }

    // The file with `property` added last to its primary item's properties, marked essential.
    QByteArray withPrimaryProperty(const QByteArray &heif, const Box &property)
    {
        return withMeta(heif, [&](QList<Box> &children) {
            const quint64 primary = bigEndian(QByteArrayView(child(children, "pitm").body).sliced(4, 2));
            Box &iprp = child(children, "iprp");
            QList<Box> properties = boxes(iprp.body);
            Box &ipco = child(properties, "ipco");
            QList<Box> kept = boxes(ipco.body);
            kept.append(property);
            ipco.body = written(kept);
            // Properties are numbered from 1, so the new last one has the list's size as its
            // index, and the earlier ones keep theirs.
            const quint64 index = quint64(kept.size());
            // The primary item's entry gets the new property, marked essential.
            Box &ipma = child(properties, "ipma");
            const QByteArrayView old(ipma.body);
            const int version = quint8(old[0]);
            // The lowest flag bit tells whether an association takes 2 bytes or 1.
            const bool wide = quint8(old[3]) & 1;
            const int idSize = version < 1 ? 2 : 4;
            // Version, flags and entry count stay as they are, since no entry is added.
            QByteArray body = old.first(8).toByteArray();
            qsizetype at = 8;
            for (quint64 entry = 0, count = bigEndian(old.sliced(4, 4)); entry < count; ++entry) {
                const quint64 id = bigEndian(old.sliced(at, idSize));
                const int associations = quint8(old[at + idSize]);
                // Id, count byte and associations: a 2-byte id with 3 narrow associations takes 2
                // + 1 + 3 = 6 bytes.
                const qsizetype length = idSize + 1 + associations * (wide ? 2 : 1);
                QByteArray part = old.sliced(at, length).toByteArray();
                if (id == primary) {
                    part[idSize] = char(associations + 1);
                    // The top bit marks the property essential and the rest is its index: property
                    // 5 is stored as 0x85, or as 0x8005 when wide.
                    part += wide ? bigEndianBytes(0x8000 | index, 2) : bigEndianBytes(0x80 | index, 1);
                }
                body += part;
                at += length;
            }
            // With narrow associations, a property with a 1-byte body adds 9 bytes to "ipco" and 1
            // here, so withMeta moves the offsets by 10.
            ipma.body = body;
            iprp.body = written(properties);
        });
    }

} // namespace

bool encode(const QString &path, const QImage &image, quint16 orientation, const QStringList &options)
{
    // A picture with alpha goes as PNG, which keeps it.
    const bool alpha = image.hasAlphaChannel();
    const QString jpeg = path + (alpha ? QStringLiteral(".source.png") : QStringLiteral(".source.jpg"));
    if (!image.save(jpeg, alpha ? "PNG" : "JPEG", 95))
        return false;
    if (orientation != 1) {
        PhotoFixtures::writeExifTags(
            jpeg, [orientation](Exiv2::ExifData &exif) { exif["Exif.Image.Orientation"] = orientation; });
    }
    QProcess encoder;
    encoder.start(QStringLiteral("/usr/bin/heif-enc"), QStringList { jpeg, QStringLiteral("-o"), path } + options);
    // An encoder that does not start or runs past three minutes counts as a failure, like a crash
    // or a nonzero exit code.
    const bool encoded
        = encoder.waitForFinished(180'000) && encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0;
    QFile::remove(jpeg);
    return encoded;
}

QByteArray withRotation(const QByteArray &heif, int anticlockwiseQuarterTurns)
{
    // The mask keeps the turns within 0 to 3: 5 becomes 1, and -1 becomes 3.
    return withPrimaryProperty(heif, { "irot", QByteArray(1, char(anticlockwiseQuarterTurns & 3)) });
}

QByteArray withMirror(const QByteArray &heif, Mirror mirror)
{
    return withPrimaryProperty(heif, { "imir", QByteArray(1, char(mirror == Mirror::topToBottom ? 0 : 1)) });
}

QByteArray withExifReachingTheEnd(const QByteArray &heif)
{
    QList<Box> top = boxes(heif);
    // The copy is added to the last box, so only with "mdat" there does it end the file.
    if (top.constLast().type != "mdat")
        throw std::runtime_error("the coded data is not last");
    Box &meta = child(top, "meta");
    QList<Box> children = boxes(QByteArrayView(meta.body).sliced(4));
    const quint64 exif = exifItem(child(children, "iinf").body);
    // A reference into `children`: the fields set below are written out with them. They keep their
    // sizes, so "meta" does not grow and the other items' offsets stay valid.
    QByteArray &iloc = child(children, "iloc").body;
    for (const ItemLocation &location : itemLocations(iloc)) {
        if (location.id != exif)
            continue;
        if (location.method != 0 || location.extents.size() != 1 || location.baseOffset.size == 0
            || location.extents.constFirst().second.size == 0)
            throw std::runtime_error("the EXIF item is not one extent in the file");
        const auto [offset, length] = location.extents.constFirst();
        const quint64 start = fieldValue(iloc, location.baseOffset) + fieldValue(iloc, offset);
        // Read before the location is overwritten, as its position and length come from the same
        // fields.
        const QByteArray data = heif.mid(qsizetype(start), qsizetype(fieldValue(iloc, length)));
        // A copy of the item after everything else, as the last bytes of the coded data.
        setField(iloc, location.baseOffset, quint64(heif.size()));
        // The base alone now gives the position: in a file of 5000 bytes the copy starts at byte
        // 5000, right after the old end.
        setField(iloc, offset, 0);
        setField(iloc, length, 0);
        meta.body = meta.body.left(4) + written(children);
        top.last().body += data;
        return written(top);
    }
    throw std::runtime_error("the EXIF item has no location");
}

QByteArray withDeclaredSize(const QByteArray &heif, QSize size)
{
    QByteArray bytes = heif;
    const QByteArray replacement = bigEndianBytes(quint64(size.width()), 4) + bigEndianBytes(quint64(size.height()), 4);
    // From the type name, 4 bytes of name and 4 of version and flags lead to the width and height
    // at 8. The replacement is equally long, so box sizes and offsets stay valid.
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4))
        bytes.replace(at + 8, 8, replacement);
    return bytes;
}

QByteArray withLocationBomb(const QByteArray &heif)
{
    return withMeta(heif, [](QList<Box> &children) {
        // Version 1 without flags, then two zero bytes that give every field size 0, then the item
        // count.
        QByteArray body = bigEndianBytes(0x01000000, 4) + bigEndianBytes(0, 2) + bigEndianBytes(2000, 2);
        // An item takes 8 bytes: id, method 0, data reference and extent count. The body is thus 8
        // + 2000 * 8 = 16,008 bytes but declares 2000 * 65,535 = 131,070,000 extents. withMeta
        // finds no offset fields in it and leaves it unchanged.
        for (quint64 item = 0; item < 2000; ++item)
            body += bigEndianBytes(2 + item, 2) + bigEndianBytes(0, 2) + bigEndianBytes(0, 2)
                + bigEndianBytes(0xffff, 2);
        child(children, "iloc").body = body;
    });
}

} // namespace HeifFixtures
