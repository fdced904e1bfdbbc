#pragma once

#include "app/ReadableColors.h"

#include <QColor>
#include <QPalette>

#include <variant>

class QAbstractButton;
class QLabel;
class QString;
class QWidget;

// Colours given to a widget once that follow the theme from then on: each is worked out again from
// the widget's palette whenever it changes (followPalette), so nothing keeps the colours of the
// theme it was made in.
namespace ThemedTints {

// Gives the text of `widget` (window text, text and button text, the disabled ones left to the
// style) the accent `hue` made readable on the palette's surfaces (ReadableColors::onSurfaces).
void text(QWidget &widget, const QColor &hue, double minimum = ReadableColors::textContrast);
// Gives `widget` back the text colours it inherits.
void plainText(QWidget &widget);

// What a symbol or a text is tinted with: a role of the widget's palette, or an accent hue made
// readable on the palette's surfaces (at the symbols' 3:1 for a symbol).
using SymbolColor = std::variant<QPalette::ColorRole, QColor>;

// The text of `widget` in `hue` on a wash of its own (a badge, a selected row): `wash` laid over the
// palette's surfaces.
void textOnWash(QWidget &widget, const SymbolColor &hue, const QColor &wash);
QColor resolve(const SymbolColor &color, const QPalette &palette);

// Shows the symbol `name` as the pixmap of `label`, `size` pixels square.
void symbol(QLabel &label, const QString &name, int size, const SymbolColor &color);
// The same in the accent `hue` on a wash of its own (a selected row's tint): `wash` laid over the
// palette's surfaces.
void symbolOnWash(QLabel &label, const QString &name, int size, const QColor &hue, const QColor &wash);
// Shows the symbol `name` as the icon of `button`, at its icon size.
void symbol(QAbstractButton &button, const QString &name, const SymbolColor &color);

} // namespace ThemedTints
