/*
 * Paints a push button filled with its own tint or the palette's highlight. fill() picks the shade
 * for the button's state, titleColor() derives the title's colour from it, and paintEvent() draws
 * the box and focus ring itself, leaving the label to the style. A disabled button is left to the
 * style entirely.
 */
#include "views/common/ProminentButton.h"

#include "app/ReadableColors.h"
#include "app/Symbols.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr qreal prominentCornerRadius = 5;

} // namespace

ProminentButton::ProminentButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setAutoDefault(false);
}

ProminentButton::ProminentButton(const QString &title, const QColor &tint, QWidget *parent)
    : ProminentButton(title, parent)
{
    // An invalid tint leaves m_tint empty, which fill() answers with the highlight.
    if (tint.isValid())
        m_tint = tint;
}

QColor ProminentButton::fill() const
{
    const QColor tint = m_tint.value_or(palette().color(QPalette::Active, QPalette::Highlight));
    // darker(115) divides the colour's HSV value by 1.15, so a value of 230 becomes 200 while
    // pressed or checked.
    return isDown() || isChecked() ? tint.darker(115) : tint;
}

QColor ProminentButton::titleColor() const
{
    return ReadableColors::titleOn(fill());
}

void ProminentButton::setSymbol(const QString &name)
{
    m_symbol = name;
    // Sized for the symbol; drawn in the title's colour, which is known only when painting.
    setIcon(name.isEmpty() ? QIcon() : Symbols::icon(name, palette().color(QPalette::ButtonText), iconSize().width()));
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!isEnabled()) {
        if (!m_symbol.isEmpty()) {
            option.icon = Symbols::icon(
                m_symbol, palette().color(QPalette::Disabled, QPalette::ButtonText), option.iconSize.width());
        }
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    const QColor background = fill();
    const QColor title = titleColor();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(background.darker(112));
    painter.setBrush(background);
    // The inset keeps the antialiased border inside the widget, where its edge would otherwise be
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawRoundedRect(box, prominentCornerRadius, prominentCornerRadius);
    if (hasFocus()) {
        QColor ring = title;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.0));
        painter.setBrush(Qt::NoBrush);
        // Inset by 2 with a radius smaller by 2 (5 becomes 3), so the ring's corners run parallel
        // to the box's.
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), prominentCornerRadius - 2, prominentCornerRadius - 2);
    }
    option.palette.setColor(QPalette::ButtonText, title);
    if (!m_symbol.isEmpty())
        option.icon = Symbols::icon(m_symbol, title, option.iconSize.width());
    // Only the icon and text: the whole CE_PushButton would paint the style's own button over the
    // fill.
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

#include "moc_ProminentButton.cpp"
