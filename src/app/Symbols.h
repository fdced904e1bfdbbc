#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The interface's symbols ("globe", "phone.fill", ...): bundled monochrome SVGs tinted with the
// colour the caller gives, so they look the same under every icon theme.
namespace Symbols {

// `size` in device-independent pixels; rendered at the device pixel ratio given. Views paint
// symbols for every row of every paint: on the GUI thread the last 512 renderings are kept, so a
// repeated symbol costs a lookup instead of reading and drawing its SVG.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, const QColor &color, int size = 16);
// `name` in `hue` made to read at `minimum` on the opaque `background` as it is drawn: a thin symbol
// whose strokes cover no pixel whole at this size shows lighter than its colour, so its colour is
// moved further (ReadableColors::on) until its strongest pixel reads.
QPixmap readablePixmap(const QString &name, int size, const QColor &hue, const QColor &background, double minimum,
    qreal devicePixelRatio = 1.0);
bool exists(const QString &name);

} // namespace Symbols
