#include "app/ReadableColors.h"

#include "app/AuroraBackground.h"

#include <cmath>

namespace ReadableColors {
namespace {

    double luminance(double red, double green, double blue)
    {
        const auto linear
            = [](double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
    }

    double luminance(const QColor &color)
    {
        return luminance(color.redF(), color.greenF(), color.blueF());
    }

    QColor withAlpha(QColor color, double alpha)
    {
        color.setAlphaF(float(alpha));
        return QColor::fromRgba(color.rgba());
    }

    // In 8 bits a channel, as it is drawn, so that what was measured is what is shown.
    QColor withLightness(const QColor &hue, double lightness)
    {
        const QColor hsl = hue.toHsl();
        return QColor::fromRgba(
            QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), float(lightness), hue.alphaF())
                .rgba());
    }

    // The least step (0..1) at which `reads` holds, given that it fails at 0, holds at 1 and, once
    // it holds, holds for every larger step.
    template<typename Reads> double leastStep(Reads reads)
    {
        double fails = 0, holds = 1;
        for (int round = 0; round < 24; ++round) {
            const double middle = (fails + holds) / 2;
            if (reads(middle))
                holds = middle;
            else
                fails = middle;
        }
        return holds;
    }

    // What is drawn lands a level or two away from what is computed (8-bit channels, washes blended
    // over a backdrop that varies a little), so a colour that must move aims a little past the mark.
    constexpr double readingMargin = 0.1;

    // Cards and boxes lie on a faint wash of the text colour, up to this share, over what is behind.
    constexpr double cardWashOpacity = 0.12;

    QColor cardOver(const QColor &text, const QColor &behind)
    {
        return laidOver(withAlpha(text, cardWashOpacity), behind);
    }

} // namespace

QColor laidOver(const QColor &front, const QColor &back)
{
    const double share = front.alphaF();
    return QColor::fromRgbF(float(front.redF() * share + back.redF() * (1 - share)),
        float(front.greenF() * share + back.greenF() * (1 - share)),
        float(front.blueF() * share + back.blueF() * (1 - share)));
}

double contrast(const QColor &front, const QColor &back)
{
    const double alpha = front.alphaF();
    const auto over = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    const double top = luminance(
        over(front.redF(), back.redF()), over(front.greenF(), back.greenF()), over(front.blueF(), back.blueF()));
    const double bottom = luminance(back);
    return (std::max(top, bottom) + 0.05) / (std::min(top, bottom) + 0.05);
}

QColor on(const QColor &hue, const QColor &background, double minimum)
{
    if (contrast(hue, background) >= minimum)
        return hue;
    minimum += readingMargin;
    const QColor opaqueBackground = withAlpha(background, 1.0);
    const bool darken = contrast(Qt::black, opaqueBackground) >= contrast(Qt::white, opaqueBackground);
    const double start = hue.toHsl().lightnessF();
    const double end = darken ? 0.0 : 1.0;
    const auto at = [&](double step) { return withLightness(hue, start + (end - start) * step); };
    if (contrast(at(1), background) >= minimum)
        return at(leastStep([&](double step) { return contrast(at(step), background) >= minimum; }));
    // Even black or white at this opacity does not read: make it more opaque.
    const QColor extreme = withAlpha(at(1), 1.0);
    const double alpha = hue.alphaF();
    const auto opaque = [&](double step) { return withAlpha(extreme, alpha + (1 - alpha) * step); };
    return opaque(leastStep([&](double step) { return contrast(opaque(step), background) >= minimum; }));
}

QColor worstSurface(const QPalette &palette)
{
    const bool dark = AuroraBackground::paletteIsDark(palette);
    // The brightest spot of the window's own background, which text in a dark theme may lie over.
    const AuroraBackground::RadialLayer glow = AuroraBackground::layers(dark).tealGlow;
    QColor worst = palette.color(QPalette::Window);
    // The style draws a button's face lighter than its colour at the top of its gradient.
    const QColor buttonFace = palette.color(QPalette::Button).lighter(150);
    const QColor card = cardOver(palette.color(QPalette::WindowText), palette.color(QPalette::Window));
    for (const QColor &surface :
        { palette.color(QPalette::Base), palette.color(QPalette::AlternateBase), palette.color(QPalette::Button),
            buttonFace, card, laidOver(glow.color, AuroraBackground::layers(dark).base) }) {
        // Light text reads worst on the lightest surface of a dark scheme, dark text on the darkest
        // of a light one.
        if (dark == (luminance(surface) > luminance(worst)))
            worst = surface;
    }
    return worst;
}

QColor rowBase(const QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return laidOver(palette.color(group, role), withAlpha(palette.color(group, QPalette::Window), 1.0));
}

QColor onSurfaces(const QColor &hue, const QPalette &palette, double minimum)
{
    return on(hue, worstSurface(palette), minimum);
}

QColor opaqueEnough(const QColor &material, const QColor &behind, const QColor &surface)
{
    const bool darkText = contrast(Qt::black, surface) >= contrast(Qt::white, surface);
    const QColor text = darkText ? Qt::black : Qt::white;
    // A little past the surface's own contrast, as `on` aims: the sheet's parts add faint washes.
    const double wanted = contrast(text, surface) * (1 + readingMargin / textContrast);
    const double alpha = material.alphaF();
    const auto at = [&](double step) { return withAlpha(material, alpha + (1 - alpha) * step); };
    // The cards on the sheet too.
    const auto reads
        = [&](double step) { return contrast(text, cardOver(text, laidOver(at(step), behind))) >= wanted; };
    if (reads(0))
        return material;
    if (!reads(1))
        return at(1);
    return at(leastStep(reads));
}

QColor titleOn(const QColor &fill)
{
    if (contrast(Qt::white, fill) >= textContrast)
        return Qt::white;
    return on(withAlpha(fill, 1.0), fill, textContrast);
}

} // namespace ReadableColors
