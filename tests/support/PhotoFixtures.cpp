/*
 * Makes plain image files for tests and edits their EXIF tags in place.
 */
#include "support/PhotoFixtures.h"

#include <QFile>
#include <QImage>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace PhotoFixtures {

bool writePicture(const QString &path, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, format);
}

void writeExifTags(const QString &path, const std::function<void(Exiv2::ExifData &)> &write)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    // A copy holding the tags already present; `write` changes only this, so if it throws, the
    // file stays as it was.
    Exiv2::ExifData exif = image->exifData();
    write(exif);
    image->setExifData(exif);
    image->writeMetadata();
}

} // namespace PhotoFixtures
