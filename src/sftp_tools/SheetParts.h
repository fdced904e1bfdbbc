#pragma once

#include "app/ThemedTints.h"

#include <QString>

class QColor;
class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

// The frame the SFTP tools' sheets share: a header row with a symbol, a bold title and a close
// button, rounded boxes, captions and middle-elided paths.
namespace SheetParts {

// Symbol, title in a bold title-3 font, a stretch, and a plain close button that rejects `sheet`.
QHBoxLayout *header(QDialog *sheet, const QString &symbol, const QString &title);
// A panel of the window text colour at `opacity` (in the theme in force), rounded by `radius`,
// inset by `inset`.
QWidget *box(QWidget *parent, qreal opacity, int radius, int inset);
// Plain text in a smaller font (`scale` of the body) and the secondary colour.
QLabel *caption(const QString &text, QWidget *parent, qreal scale = 0.85);
// `path` on one line, cut in the middle to `width` pixels, whole in its tooltip.
void showElidedPath(QLabel *label, const QString &path, int width);
// A symbol of `size` pixels in `color` as a label, drawn again on a theme switch.
QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent);

} // namespace SheetParts
