#pragma once

#include <QColor>
#include <QPalette>

// Text and symbols in the palette's accent colours, made to read on what they are drawn on: the
// same hue, darker on a light background and lighter on a dark one, moved just far enough to reach
// the contrast asked for (WCAG 2: 4.5:1 for text, 3:1 for large titles and symbols). Colours that
// are not read (bars, fills, washes) keep their own.
namespace ReadableColors {

inline constexpr double textContrast = 4.5;
// Large titles and symbols.
inline constexpr double symbolContrast = 3.0;

// The WCAG 2 contrast ratio (1 to 21) of `front`, laid over `back` when translucent, on `back`.
double contrast(const QColor &front, const QColor &back);

// `front` laid over the opaque `back`: the colour a wash or a translucent fill shows.
QColor laidOver(const QColor &front, const QColor &back);

// `hue` as drawn on `background`: itself when it reads at `minimum` already, else its lightness
// moved towards black or white until it does, keeping its opacity where that can still read (a
// dimmed row's text) and raising it where not.
QColor on(const QColor &hue, const QColor &background, double minimum = textContrast);

// Of the surfaces `palette` lays text on (window, base, alternate base, a button's face, a card's
// faint wash) and the window background's glow, the one on which text of its scheme reads worst.
QColor worstSurface(const QPalette &palette);

// What the rows of an item view lie on: the base colour of `role` (Base or AlternateBase), laid over
// the window's where it is translucent (a list that lets its pane's surface show through).
QColor rowBase(
    const QPalette &palette, QPalette::ColorGroup group = QPalette::Active, QPalette::ColorRole role = QPalette::Base);

// `hue` on each of those surfaces (on the worst of them).
QColor onSurfaces(const QColor &hue, const QPalette &palette, double minimum = textContrast);

// `material`, a translucent surface laid over `behind`, made just opaque enough that what it shows
// is no harder to read on than `surface` (as light as it under dark text, as dark under light text),
// nor the faint wash a card lays on it: a frosted sheet over a picture, on which what reads on the
// palette's surfaces reads too.
QColor opaqueEnough(const QColor &material, const QColor &behind, const QColor &surface);

// The title of a button filled with `fill`: white where white reads, else the fill's own hue
// darkened until it does.
QColor titleOn(const QColor &fill);

} // namespace ReadableColors
