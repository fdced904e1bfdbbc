/*
 * Derives each named text size by scaling the application font as it is at the time of the call.
 */
#include "views/window/TextStyle.h"

#include <QApplication>

namespace TextStyles {

QFont font(TextStyle style, QFont::Weight weight)
{
    QFont font = QApplication::font();
    double scale = 1.0;
    switch (style) {
    case TextStyle::title2:
        scale = 1.3;
        break;
    case TextStyle::title3:
        scale = 1.15;
        break;
    case TextStyle::headline:
        // Only the default weight is raised; an explicit one such as Bold is kept.
        if (weight == QFont::Normal)
            weight = QFont::DemiBold;
        break;
    case TextStyle::body:
        break;
    case TextStyle::callout:
        scale = 0.94;
        break;
    case TextStyle::caption:
        scale = 0.85;
        break;
    case TextStyle::caption2:
        scale = 0.8;
        break;
    }
    // A font set in pixels reports a point size of -1. Caption turns 10 points into 8.5, or 13
    // pixels into 11.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * scale)));
    font.setWeight(weight);
    return font;
}

} // namespace TextStyles
