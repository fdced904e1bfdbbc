#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// HEIF pictures made the way phones' photos are: heif-enc (libheif's encoder) writes the file, and
// the hostile ones are a real file with one of its boxes rewritten. heif-enc keeps a camera's EXIF
// orientation tag as it is and stores the pixels as given; pictures under 64 pixels high become a
// grid (of one 64-pixel-high tile, cropped).
namespace HeifFixtures {

// Encodes `image` at `path` with heif-enc (given as a JPEG at quality 95 carrying the EXIF
// orientation `orientation`, none when it is 1; as a PNG when it has alpha), passing `options`
// too; false on failure.
bool encode(const QString &path, const QImage &image, quint16 orientation = 1, const QStringList &options = {});

// The file with a rotation of `anticlockwiseQuarterTurns` ("irot") added after its primary item's
// other properties; the item locations are moved with the data that follows the grown boxes.
QByteArray withRotation(const QByteArray &heif, int anticlockwiseQuarterTurns);

// Which way a mirror ("imir") turns the picture over: its top and bottom swap places, or its left
// and right sides. libheif, the decoder that shows them, reads the box's axis field 0 as the first
// and 1 as the second.
enum class Mirror { leftToRight, topToBottom };

// The file with a mirror added after its primary item's other properties: a rotation added before
// it applies first, one added after it applies last.
QByteArray withMirror(const QByteArray &heif, Mirror mirror);

// The file with its EXIF item moved behind everything else and its extent's length given as 0,
// which reaches to the end of the file.
QByteArray withExifReachingTheEnd(const QByteArray &heif);

// The file with every stored size ("ispe") replaced by `size`; the coded pictures stay as they are.
QByteArray withDeclaredSize(const QByteArray &heif, QSize size);

// The file with its item locations replaced by 2,000 items of 65,535 extents of no bytes each: the
// box that once made a 16 KB file cost gigabytes to read.
QByteArray withLocationBomb(const QByteArray &heif);

} // namespace HeifFixtures
