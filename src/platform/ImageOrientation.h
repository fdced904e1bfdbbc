#pragma once

#include <QImage>

// `image` turned upright by the EXIF orientation code `orientation` (1 to 8; any other code
// changes nothing). Quarter turns copy the pixels exactly. Pure; any thread.
QImage uprightImage(const QImage &image, quint32 orientation);

// `image` turned `quarterTurns` quarter turns clockwise (negative: anticlockwise).
QImage quarterTurned(const QImage &image, int quarterTurns);
