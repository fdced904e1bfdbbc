#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// What the utility sheets share in their headers.
namespace UtilitySheetParts {

// A symbol in `color` centred on a rounded square of the same colour at low opacity.
QLabel *iconTile(const QString &symbol, const QColor &color, int side, int radius, QWidget *parent);
// The header's plain close button: "xmark.circle.fill" in the secondary colour, tooltip "Close".
QToolButton *closeButton(QWidget *parent);

} // namespace UtilitySheetParts
