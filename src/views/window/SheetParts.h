#pragma once

#include "views/window/TextStyle.h"

class QFrame;
class QLabel;
class QString;
class QWidget;

// Small pieces the window's sheets share.
namespace SheetParts {

// A plain one-pixel horizontal line across the sheet.
QFrame *divider(QWidget *parent);
// A plain-text label in a text style, in the secondary label colour when `secondary`.
QLabel *label(const QString &text, TextStyle style, QFont::Weight weight, bool secondary, QWidget *parent);

} // namespace SheetParts
