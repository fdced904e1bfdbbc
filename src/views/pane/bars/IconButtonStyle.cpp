/*
 * Restyles tool buttons by wrapping the application's style: it paints its own pressed background,
 * then hands the base style a copy of the option with the frame-related states removed. Other
 * controls pass straight through. One instance is shared by the buttons that use it.
 */
#include "views/pane/bars/IconButtonStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {
constexpr qreal buttonCornerRadius = 7;
constexpr qreal pressedFillOpacity = 0.1;
} // namespace

IconButtonStyle::IconButtonStyle()
    : QProxyStyle(QApplication::style()->name())
{
}

IconButtonStyle *IconButtonStyle::shared()
{
    static IconButtonStyle *style = [] {
        auto *created = new IconButtonStyle;
        // A widget does not take ownership of a style set on it, so the application object owns
        // this one. The first call therefore has to come after the QApplication exists.
        created->setParent(qApp);
        return created;
    }();
    return style;
}

QToolButton *IconButtonStyle::makeButton(QWidget *parent, const QString &title, int symbolSize)
{
    auto *button = new QToolButton(parent);
    button->setStyle(shared());
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(symbolSize, symbolSize));
    // Not drawn, because the button shows only its icon.
    button->setText(title);
    button->setAccessibleName(title);
    return button;
}

void IconButtonStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (control != CC_ToolButton || !button) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Read from the original option, since the copy made below has this state cleared.
    const bool pressed = button->state & State_Sunken;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (pressed) {
        QPainterPath background;
        background.addRoundedRect(QRectF(button->rect), buttonCornerRadius, buttonCornerRadius);
        QColor fill = button->palette.color(QPalette::WindowText);
        fill.setAlphaF(pressedFillOpacity);
        painter->fillPath(background, fill);
        // This transform stays in force for the base style's drawing further down, which is what
        // shrinks the symbol; the final restore removes it.
        const QPointF centre = QRectF(button->rect).center();
        painter->translate(centre);
        painter->scale(pressedScale, pressedScale);
        painter->translate(-centre);
    }
    // The base style draws only the symbol: no panel, no hover frame.
    QStyleOptionToolButton plain(*button);
    // Clearing the sunken, hover, checked and focus states while setting auto-raise keeps the base
    // style from adding its own frame to the one painted above.
    plain.state &= ~(State_Sunken | State_Raised | State_MouseOver | State_On | State_HasFocus);
    plain.state |= State_AutoRaise;
    plain.subControls &= ~SC_ToolButtonMenu;
    plain.features &= ~QStyleOptionToolButton::MenuButtonPopup;
    QProxyStyle::drawComplexControl(control, &plain, painter, widget);
    painter->restore();
}

QSize IconButtonStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Width and height are raised separately: 22 × 30 becomes 28 × 30.
    if (type == CT_ToolButton)
        result = result.expandedTo(QSize(minimumSide, minimumSide));
    return result;
}

#include "moc_IconButtonStyle.cpp"
