#pragma once

#include <functional>

class QWidget;

// Runs `apply` now and again each time `widget`'s palette changes, as it does on a theme switch:
// for what a widget was given in the colours of one theme (a tint, a symbol's pixmap) and must not
// keep after a switch. One `apply` per `key` and widget: a second call with the same key replaces
// the first. Ends with the widget.
void followPalette(QWidget &widget, const char *key, std::function<void()> apply);

// Ends what followPalette started for `key` on `widget`, if anything.
void stopFollowingPalette(QWidget &widget, const char *key);
