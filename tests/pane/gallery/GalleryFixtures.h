#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>

// Pictures whose pixels show what an edit did: four quadrants of clear colours.
namespace GalleryFixtures {

inline const QColor red { 255, 0, 0 };
inline const QColor green { 0, 255, 0 };
inline const QColor blue { 0, 0, 255 };
inline const QColor yellow { 255, 255, 0 };

// `width` x `height`: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline QImage fourColours(int width = 40, int height = 20)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, yellow);
    return image;
}

// The colours at the centres of the four quadrants, top-left, top-right, bottom-left,
// bottom-right, each snapped to 0 or 255 per channel so that JPEG noise does not matter.
inline QList<QColor> quadrants(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    QList<QColor> colours;
    for (const QPoint &point :
        { QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4) }) {
        const QColor c = image.pixelColor(point);
        colours << QColor(c.red() > 127 ? 255 : 0, c.green() > 127 ? 255 : 0, c.blue() > 127 ? 255 : 0);
    }
    return colours;
}

// JPEG bytes of `image` carrying the EXIF orientation tag `code` (a minimal APP1 segment right
// after the start marker): the pixels stay as stored, the tag says how to show them.
inline QByteArray jpegWithOrientation(const QImage &image, quint16 code)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    const QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08", 8) // big-endian, first directory at 8
        + QByteArray("\0\x01", 2) // one entry
        + QByteArray("\x01\x12\0\x03\0\0\0\x01", 8) // Orientation, SHORT, count 1
        + QByteArray(1, char(code >> 8)) + QByteArray(1, char(code & 0xff)) + QByteArray(2, '\0')
        + QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    const QByteArray segment
        = QByteArray("\xff\xe1", 2) + QByteArray(1, char(length >> 8)) + QByteArray(1, char(length & 0xff)) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Runs ImageMagick's convert with `arguments`; true when it succeeded.
inline bool convert(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/convert"), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace GalleryFixtures
