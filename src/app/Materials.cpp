/*
 * Derives translucent fills and line colours from the light or dark scheme and an opacity,
 * clamping each alpha to 0 to 1.
 */
#include "app/Materials.h"

#include <algorithm>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor surface(bool dark)
{
    return dark ? QColor(30, 30, 34) : QColor(246, 246, 248);
}

} // namespace

namespace Materials {

QColor regular(bool dark)
{
    return withAlpha(surface(dark), 0.78);
}

QColor ultraThin(bool dark, double opacity)
{
    // Clamped before scaling, so 0.38 is the ceiling: opacity 0.5 gives 0.19, and 2 still gives
    // 0.38.
    return withAlpha(surface(dark), 0.38 * std::clamp(opacity, 0.0, 1.0));
}

QColor overImage(bool dark, double opacity)
{
    // The reverse of `primary`: a dark scheme gives black here and white there.
    return withAlpha(dark ? Qt::black : Qt::white, opacity);
}

QColor primary(bool dark, double opacity)
{
    return withAlpha(dark ? Qt::white : Qt::black, opacity);
}

QColor divider(bool dark, double opacity)
{
    return primary(dark, 0.25 * opacity);
}

} // namespace Materials
