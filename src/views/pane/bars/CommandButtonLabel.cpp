/*
 * Measures and paints a symbol above a one-line title. Measuring and painting derive the title
 * font and the content height in the same way, so a change to one has to be made in the other or
 * titles get clipped or sit off centre.
 */
#include "views/pane/bars/CommandButtonLabel.h"

#include "app/ReadableColors.h"
#include "app/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

QFont CommandButtonLabel::titleFont(const QFont &base)
{
    QFont font = base;
    // A 10 pt base gives 7.8 pt, while 8 pt would give 6.24 and is raised to 7. A font set in
    // pixels reports -1 point and ends at 7 too.
    font.setPointSizeF(qMax(7.0, base.pointSizeF() * 0.78));
    return font;
}

QSize CommandButtonLabel::sizeHint(const QFont &base) const
{
    const QFontMetrics metrics(titleFont(base));
    const int width = qMax(minimumWidth, metrics.horizontalAdvance(title) + 4);
    const int height = qMax(minimumHeight, symbolBand + spacing + metrics.height());
    return { width, height };
}

void CommandButtonLabel::paint(QPainter *painter, const QRect &rect, const QWidget *widget) const
{
    const QFont font = titleFont(widget->font());
    const QFontMetrics metrics(font);
    const int contentHeight = symbolBand + spacing + metrics.height();
    // Splits the spare height evenly: 34 px of content in a 38 px rectangle starts 2 px down.
    const int top = rect.top() + (rect.height() - contentHeight) / 2;
    const QRect symbolRect(
        rect.left() + (rect.width() - symbolSize) / 2, top + (symbolBand - symbolSize) / 2, symbolSize, symbolSize);
    // The command's colour as it reads on the bar in the theme in force.
    const QColor ink = ReadableColors::onSurfaces(color, widget->palette(), ReadableColors::symbolContrast);
    painter->drawPixmap(symbolRect, Symbols::pixmap(systemImage, symbolSize, ink, widget->devicePixelRatioF()));
    painter->setFont(font);
    painter->setPen(widget->palette().color(QPalette::WindowText));
    const QRect titleRect(rect.left(), top + symbolBand + spacing, rect.width(), metrics.height());
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(title, Qt::ElideRight, rect.width()));
}
