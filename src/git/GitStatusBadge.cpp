/*
 * Draws a small coloured mark for one git change and, when not compact, its label beside it.
 * Measuring and painting derive the scaled font and the square symbol side from the same base
 * font, so a caller that passes one font to both gets matching geometry. The change's symbol name
 * picks the shape and its status letters pick the colour, which is then adapted to the row's
 * background. Nothing is cached between calls.
 */
#include "git/GitStatusBadge.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QToolTip>

#include <cmath>

namespace {

// Factors on the base font: 13 points become 11.05 when compact and 10.01 with a label.
constexpr qreal captionScale = 0.85;
constexpr qreal captionTwoScale = 0.77;
constexpr int symbolTextGap = 3;

int symbolSide(const QFont &font)
{
    return QFontMetrics(font).height();
}

// The five status symbols, drawn as vectors so they tint cleanly at any size and need no icon theme.
void paintSymbol(QPainter *painter, const QRectF &box, const QString &name, const QColor &colour)
{
    // The largest centred square in the box, less 6% on each side. A box of 20 by 16 gives a
    // square of 16 and a unit of 14.08, and the shapes below are fractions of that unit.
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const QRectF area = square.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06);
    const QPointF centre = area.center();
    const qreal unit = area.width();
    // The stroke stays at least 1 wide so that small marks remain visible: a unit of 14.08 gives
    // 1.83, while a unit of 6 would give 0.78 and is raised to 1.
    QPen mark(Qt::white, std::max<qreal>(1.0, unit * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    if (name == QLatin1String("exclamationmark.triangle.fill")) {
        QPainterPath triangle;
        triangle.moveTo(centre.x(), area.top());
        triangle.lineTo(area.right(), area.bottom());
        triangle.lineTo(area.left(), area.bottom());
        triangle.closeSubpath();
        painter->drawPath(triangle);
        painter->setPen(mark);
        painter->drawLine(QPointF(centre.x(), area.top() + unit * 0.38), QPointF(centre.x(), area.top() + unit * 0.66));
        // With a round-capped pen a point becomes a dot as wide as the stroke.
        painter->drawPoint(QPointF(centre.x(), area.top() + unit * 0.84));
    } else if (name == QLatin1String("trash.fill")) {
        painter->drawRoundedRect(QRectF(area.left() + unit * 0.18, area.top() + unit * 0.28, unit * 0.64, unit * 0.72),
            unit * 0.08, unit * 0.08);
        painter->drawRect(QRectF(area.left() + unit * 0.06, area.top() + unit * 0.12, unit * 0.88, unit * 0.1));
        painter->drawRect(QRectF(area.left() + unit * 0.36, area.top(), unit * 0.28, unit * 0.14));
    } else if (name == QLatin1String("arrow.triangle.2.circlepath")) {
        QPen arc(colour, std::max<qreal>(1.0, unit * 0.14), Qt::SolidLine, Qt::RoundCap);
        painter->setPen(arc);
        painter->setBrush(Qt::NoBrush);
        const QRectF ring = area.adjusted(unit * 0.14, unit * 0.14, -unit * 0.14, -unit * 0.14);
        // Angles are sixteenths of a degree, counter-clockwise from three o'clock. The arcs span
        // 20° to 160° and 200° to 340°, which leaves gaps of 40° at the right and left for the
        // arrow heads.
        painter->drawArc(ring, 20 * 16, 140 * 16);
        painter->drawArc(ring, 200 * 16, 140 * 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        const qreal head = unit * 0.22;
        QPainterPath heads;
        // The left head points down and the right one up, so both turn counter-clockwise.
        heads.moveTo(ring.left() - head * 0.6, centre.y() - head * 0.3);
        heads.lineTo(ring.left() + head * 0.6, centre.y() - head * 0.3);
        heads.lineTo(ring.left(), centre.y() + head * 0.5);
        heads.closeSubpath();
        heads.moveTo(ring.right() - head * 0.6, centre.y() + head * 0.3);
        heads.lineTo(ring.right() + head * 0.6, centre.y() + head * 0.3);
        heads.lineTo(ring.right(), centre.y() - head * 0.5);
        heads.closeSubpath();
        painter->drawPath(heads);
    } else {
        // A name that matched nothing above also ends here, and gets the diagonal stroke unless it
        // is the plus.
        painter->drawEllipse(area);
        painter->setPen(mark);
        if (name == QLatin1String("plus.circle.fill")) {
            const qreal arm = unit * 0.24;
            painter->drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
            painter->drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
        } else { // pencil.circle.fill
            const qreal arm = unit * 0.2;
            painter->drawLine(QPointF(centre.x() - arm, centre.y() + arm), QPointF(centre.x() + arm, centre.y() - arm));
        }
    }
    painter->restore();
}

} // namespace

// The order matters when a change has several letters: with both A and D it is rose, because D is
// tested first. One that matches no test is amber.
const QColor &gitStatusColor(const GitFileChange &change)
{
    if (change.hasLetter(u'U') || change.hasLetter(u'D'))
        return ColorPalette::rose;
    if (change.hasLetter(u'A') || change.isUntracked())
        return ColorPalette::green;
    if (change.hasLetter(u'R') || change.hasLetter(u'C'))
        return ColorPalette::cyan;
    return ColorPalette::amber;
}

QString GitStatusBadge::toolTip() const
{
    return change.statusLabel();
}

QFont GitStatusBadge::font(const QFont &base) const
{
    QFont font = base;
    const qreal scale = compact ? captionScale : captionTwoScale;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead: 13
    // with a label becomes 10. The minimum of 1 is there because Qt accepts no pixel size of zero.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * scale);
    else
        font.setPixelSize(std::max(1, int(std::lround(base.pixelSize() * scale))));
    return font;
}

QSize GitStatusBadge::sizeHint(const QFont &base) const
{
    const QFont badgeFont = font(base);
    const int side = symbolSide(badgeFont);
    if (compact)
        return QSize(side, side);
    const QFontMetrics metrics(badgeFont);
    return QSize(side + symbolTextGap + metrics.horizontalAdvance(toolTip()), std::max(side, metrics.height()));
}

void GitStatusBadge::paint(QPainter *painter, const QRect &rect, const QFont &base, const QColor &background) const
{
    const QFont badgeFont = font(base);
    const QSize size = sizeHint(base);
    // Integer division drops the half pixel: a badge 15 high in a row 24 high starts 4 below the
    // top. A badge taller than the row gets a negative offset and is clipped at both ends.
    const QRect badge(rect.left(), rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
    const int side = symbolSide(badgeFont);
    const QColor &colour = gitStatusColor(change);

    painter->save();
    // Intersecting keeps a clip the painter already has, which replacing it would lose.
    painter->setClipRect(rect, Qt::IntersectClip);
    // The symbol is given its own contrast target and the label below uses the default, so the two
    // may differ in shade.
    paintSymbol(painter, QRectF(badge.left(), badge.top() + (badge.height() - side) / 2.0, side, side),
        change.symbolName(), ReadableColors::on(colour, background, ReadableColors::symbolContrast));
    if (!compact) {
        painter->setFont(badgeFont);
        painter->setPen(ReadableColors::on(colour, background));
        const QRect text(
            badge.left() + side + symbolTextGap, badge.top(), badge.width() - side - symbolTextGap, badge.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, toolTip());
    }
    painter->restore();
}

bool GitStatusBadge::showToolTip(const QHelpEvent *event, QWidget *view, const QRect &badgeRect) const
{
    // The rectangle must be in the coordinates of the event's pos(). Handing it on to showText
    // makes Qt hide the tip once the cursor leaves it.
    if (!badgeRect.contains(event->pos()))
        return false;
    QToolTip::showText(event->globalPos(), toolTip(), view, badgeRect);
    return true;
}
