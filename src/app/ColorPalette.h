#pragma once

#include <QColor>

// The fixed named colours every view takes its accents from. Opaque sRGB values, the same in both
// colour schemes, except `windowBackground`, which follows the application's current palette.
namespace ColorPalette {

inline const QColor indigo = QColor(88, 73, 244);
inline const QColor blue = QColor(31, 139, 255);
inline const QColor cyan = QColor(22, 207, 235);
inline const QColor purple = QColor(151, 71, 255);
inline const QColor green = QColor(75, 208, 104);
inline const QColor rose = QColor(255, 75, 111);
inline const QColor amber = QColor(255, 184, 53);
inline const QColor teal = QColor(24, 214, 198);

inline const QColor lightGray = QColor::fromRgbF(0.953f, 0.953f, 0.953f);
inline const QColor white = QColor::fromRgbF(1.0f, 1.0f, 1.0f);
inline const QColor frost = QColor::fromRgbF(0.969f, 0.976f, 0.988f);
inline const QColor lightGold = QColor::fromRgbF(1.0f, 0.85f, 0.41f);
inline const QColor gold = QColor::fromRgbF(1.0f, 0.76f, 0.18f);
inline const QColor bronze = QColor::fromRgbF(0.85f, 0.6f, 0.24f);

// The window background of the current appearance (light or dark theme).
QColor windowBackground();

} // namespace ColorPalette
