#pragma once

class QColor;

// The application's shared accent colours (opaque sRGB). Each is made once, on first use.
const QColor &paletteViolet();
const QColor &paletteBlue();
const QColor &paletteCyan();
const QColor &palettePurple();
const QColor &paletteGreen();
const QColor &paletteRed();
const QColor &paletteOrange();
const QColor &paletteTeal();
const QColor &paletteGold();
// The same colour as paletteOrange, under the name some tools use for it.
inline const QColor &paletteAmber() { return paletteOrange(); }
