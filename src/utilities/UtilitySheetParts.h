#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

// What the utility sheets share in their layout and headers.
namespace UtilitySheetParts {

// Lays `sheet` out top to bottom: `header`, the body `makeBody` returns in a frameless scroll area
// that takes the height left, and the footer `makeFooter` returns, with a divider between each. The
// body and the footer are made in that order, after the scroll area, so Tab visits the parts from
// top to bottom. Returns the scroll area.
QScrollArea *stackSections(QWidget *sheet, QWidget *header, const std::function<QWidget *()> &makeBody,
    const std::function<QWidget *()> &makeFooter);

// A symbol in `color` centred on a rounded square of the same colour at low opacity.
QLabel *iconTile(const QString &symbol, const QColor &color, int side, int radius, QWidget *parent);
// The header's plain close button: "xmark.circle.fill" in the secondary colour, tooltip "Close".
QToolButton *closeButton(QWidget *parent);

} // namespace UtilitySheetParts
