#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

// What a HEIF or AVIF file says of its primary picture: its size as stored (before any turn) and
// the EXIF block stored for it. Read from the file's item boxes, no pixels decoded. Debian 12's Exiv2 takes the
// first size it meets (a grid's tile) and places an item without its base offset, so a phone's
// photo gave a tile's size and no camera data. Blocking: run it on the thread pool.
struct HeifPrimaryPicture {
    QSize size; // empty when the primary item names none
    QByteArray exifTiff; // the TIFF structure of its EXIF item (header offset skipped); empty if none
};

// The file open at `fd`, read from its start; none when it holds no item boxes this reader knows.
std::optional<HeifPrimaryPicture> readHeifPrimaryPicture(int fd);
