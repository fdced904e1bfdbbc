#include "utilities/UtilitySheetParts.h"

#include "app/Symbols.h"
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
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap tile(QSize(side, side) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = color;
        fill.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
        painter.fillPath(path, fill);
        const int symbolSide = side * 3 / 5;
        const QPixmap glyph = Symbols::pixmap(symbol, symbolSide, color, ratio);
        painter.drawPixmap(QPointF((side - symbolSide) / 2.0, (side - symbolSide) / 2.0), glyph);
    }
    auto *label = new QLabel(parent);
    label->setPixmap(tile);
    label->setFixedSize(side, side);
    return label;
}

QToolButton *closeButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setAutoRaise(true);
    button->setIcon(
        Symbols::icon(QStringLiteral("xmark.circle.fill"), parent->palette().color(QPalette::PlaceholderText), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(QCoreApplication::translate("UtilitySheetParts", "Close"));
    button->setAccessibleName(button->toolTip());
    return button;
}

} // namespace UtilitySheetParts
