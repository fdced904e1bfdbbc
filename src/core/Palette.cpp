/*
 * Function-local statics hold the colours, so code that runs during another unit's static
 * initialization can already use them, and concurrent first calls are synchronized by the
 * language.
 */
#include "core/Palette.h"

#include <QColor>

const QColor &paletteViolet()
{
    static const QColor colour(88, 73, 244);
    return colour;
}

const QColor &paletteBlue()
{
    static const QColor colour(31, 139, 255);
    return colour;
}

const QColor &paletteCyan()
{
    static const QColor colour(22, 207, 235);
    return colour;
}

const QColor &palettePurple()
{
    static const QColor colour(151, 71, 255);
    return colour;
}

const QColor &paletteGreen()
{
    static const QColor colour(75, 208, 104);
    return colour;
}

const QColor &paletteRed()
{
    static const QColor colour(255, 75, 111);
    return colour;
}

const QColor &paletteOrange()
{
    static const QColor colour(255, 184, 53);
    return colour;
}

const QColor &paletteTeal()
{
    static const QColor colour(24, 214, 198);
    return colour;
}

const QColor &paletteGold()
{
    // Given as fractions, about 255, 194, 46 in 8-bit terms; replacing it with those integers
    // could make comparisons unequal.
    static const QColor colour = QColor::fromRgbF(1.0f, 0.76f, 0.18f);
    return colour;
}
