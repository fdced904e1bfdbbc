/*
 * Builds the layout and header parts that utility sheets have in common. The sheet layout stacks a
 * header, a scrolling body and a footer; the icon tile and the close button are separate pieces
 * for a header. The tile is painted into a pixmap by a function registered with followPalette, so
 * its symbol can be redrawn to suit the palette.
 */
#include "utilities/UtilitySheetParts.h"

#include "app/PaletteFollower.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "views/window/SheetParts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace UtilitySheetParts {

QScrollArea *stackSections(QWidget *sheet, QWidget *header, const std::function<QWidget *()> &makeBody,
    const std::function<QWidget *()> &makeFooter)
{
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(SheetParts::divider(sheet));
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(makeBody());
    column->addWidget(scroll, 1);
    column->addWidget(SheetParts::divider(sheet));
    column->addWidget(makeFooter());
    return scroll;
}

QLabel *iconTile(const QString &symbol, const QColor &color, int side, int radius, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(side, side);
    // The tile keeps its colour; the symbol on it reads in the theme in force.
    followPalette(*label, "tile", [label, symbol, color, side, radius] {
        const qreal ratio = label->devicePixelRatioF();
        // The pixmap is sized in device pixels but painted in logical ones: a side of 30 at ratio
        // 2 gives 60 by 60 pixels, while the drawing below still counts to 30.
        QPixmap tile(QSize(side, side) * ratio);
        tile.setDevicePixelRatio(ratio);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = color;
        fill.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
        painter.fillPath(path, fill);
        // The symbol takes three fifths of the tile: for a side of 30 it is 18 wide, with a margin
        // of 6 on each side.
        const int symbolSide = side * 3 / 5;
        // The contrast is worked out against what lies behind the symbol, the faint fill laid over
        // the surface, and not against the full tile colour.
        const QColor ink
            = ReadableColors::on(color, ReadableColors::laidOver(fill, ReadableColors::worstSurface(label->palette())),
                ReadableColors::symbolContrast);
        painter.drawPixmap(QPointF((side - symbolSide) / 2.0, (side - symbolSide) / 2.0),
            Symbols::pixmap(symbol, symbolSide, ink, ratio));
        painter.end();
        label->setPixmap(tile);
    });
    return label;
}

QToolButton *closeButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    ThemedTints::symbol(*button, QStringLiteral("xmark.circle.fill"), QPalette::PlaceholderText);
    button->setToolTip(QCoreApplication::translate("UtilitySheetParts", "Close"));
    button->setAccessibleName(button->toolTip());
    return button;
}

} // namespace UtilitySheetParts
