#pragma once

#include <QColor>

// Qt Widgets cannot blur what lies behind a window, so the system materials of the design are
// translucent fills of the scheme's surface colour: the regular material lets a little of the
// backdrop through, the ultra-thin one most of it.
namespace Materials {

QColor regular(bool dark);
// The ultra-thin material drawn at `opacity` (0 keeps the surface present but invisible).
QColor ultraThin(bool dark, double opacity);
// Black or white (by scheme) at `opacity`: surfaces over a chosen background image.
QColor overImage(bool dark, double opacity);
// The primary (label) colour of the scheme at `opacity`: hairlines, hover and edge strokes.
QColor primary(bool dark, double opacity);

// A divider line drawn at `opacity` (the separator colour is the primary colour at a quarter).
QColor divider(bool dark, double opacity);

} // namespace Materials
