#include "platform/ImageOrientation.h"

#include <QTransform>

QImage quarterTurned(const QImage &image, int quarterTurns)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    return turns == 0 ? image : image.transformed(QTransform().rotate(90.0 * turns));
}

QImage uprightImage(const QImage &image, quint32 orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return quarterTurned(image, 2);
    case 4:
        return image.mirrored(false, true);
    case 5: // transposed: mirrored top to bottom, then a quarter turn
        return quarterTurned(image.mirrored(false, true), 1);
    case 6:
        return quarterTurned(image, 1);
    case 7: // transversed: mirrored left to right, then a quarter turn
        return quarterTurned(image.mirrored(true, false), 1);
    case 8:
        return quarterTurned(image, 3);
    default:
        return image;
    }
}
