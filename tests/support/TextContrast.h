#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// The WCAG 2 contrast ratio of text in `text` on `background` (1 to 21), with a translucent text
// colour laid over the background first. Text needs 4.5:1.
inline double contrastRatio(QColor text, const QColor &background)
{
    const auto over = [&](double front, double back) { return front * text.alphaF() + back * (1 - text.alphaF()); };
    const auto channel
        = [](double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    const auto luminance
        = [&](double r, double g, double b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); };
    const double front = luminance(over(text.redF(), background.redF()), over(text.greenF(), background.greenF()),
        over(text.blueF(), background.blueF()));
    const double back = luminance(background.redF(), background.greenF(), background.blueF());
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}
