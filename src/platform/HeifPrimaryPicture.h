#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

// What a HEIF or AVIF file says of its primary picture: its size as stored (before any turn), whether
// the file turns or mirrors it, and the EXIF block stored for it. Read from the file's item boxes, no pixels decoded.
// Debian 12's Exiv2 takes the first size it meets (a grid's tile) and places an item without its base offset, so a
// phone's photo gave a tile's size and no camera data. Blocking: run it on the thread pool.
struct HeifPrimaryPicture {
    QSize size; // empty when the primary item names none
    QByteArray exifTiff; // the TIFF structure of its EXIF item (header offset skipped); empty if none
    bool transformed = false; // a rotation or mirror ("irot", "imir") is among its properties

    // The EXIF orientation (1 to 8) still to apply once the decoder has applied the file's own
    // rotation and mirror: those are authoritative, so a camera's tag that repeats them (a phone
    // writes both) never turns the picture a second time; a file without them (a writer that kept
    // the camera's tag and stored the pixels as taken) is turned by its tag.
    quint32 orientationAfterTransformations() const;
};

// The orientation tag (0x0112) of the first directory of the TIFF structure `tiff`; 1 when it has
// none or it is not 1 to 8.
quint32 tiffOrientation(QByteArrayView tiff);

// The file open at `fd`, read from its start; none when it holds no item boxes this reader knows.
std::optional<HeifPrimaryPicture> readHeifPrimaryPicture(int fd);
