#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace Exiv2 {
class ExifData;
}

// Pictures with camera data, made the way cameras and photo tools make them: Qt writes the
// pixels, Exiv2 the EXIF tags. A program that fills the tags itself links exiv2lib.
namespace PhotoFixtures {

// A picture of `size` in one colour saved at `path` as `format` ("jpg", "png"); false on failure.
bool writePicture(const QString &path, QSize size, const char *format);

// Lets `write` change the EXIF tags of the picture at `path`, then stores them in the file.
// Throws Exiv2's error when the file is no picture Exiv2 can write.
void writeExifTags(const QString &path, const std::function<void(Exiv2::ExifData &)> &write);

} // namespace PhotoFixtures
