/*
 * Shows a message beside a check or warning symbol on a rounded, slightly translucent panel with a
 * drop shadow. `setMessage` stores whether anything failed, and `accentColor` derives from that
 * the one colour shared by the symbol and the border drawn in `paintEvent`.
 */
#include "views/window/OperationCompletionToast.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "views/window/SheetParts.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

OperationCompletionToast::OperationCompletionToast(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_message(SheetParts::label({}, TextStyle::callout, QFont::Medium, false, this))
{
    setObjectName(QStringLiteral("operationCompletionToast"));
    setMaximumWidth(maximumWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(10);
    row->addWidget(m_symbol);
    m_message->setWordWrap(true);
    // Caps the label at two lines plus 2 pixels of slack: a line spacing of 17 gives 36. Longer
    // text is cut off.
    m_message->setMaximumHeight(2 * m_message->fontMetrics().lineSpacing() + 2);
    row->addWidget(m_message, 1);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.16 * 255)));
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 5);
    setGraphicsEffect(shadow);
}

void OperationCompletionToast::setMessage(const QString &message, int failedCount)
{
    const bool warning = failedCount != 0;
    m_message->setText(message);
    setAccessibleName(message);
    // Symbol and border depend only on the warning flag, so a new text alone stops here.
    // `m_hasMessage` lets the first call through: the flag starts false, and a first success would
    // otherwise never get its symbol.
    if (warning == m_warning && m_hasMessage)
        return;
    // Must be set before `accentColor` is called below, which reads it.
    m_warning = warning;
    m_hasMessage = true;
    const int size = QFontMetrics(TextStyles::font(TextStyle::title3)).height();
    ThemedTints::symbol(*m_symbol,
        warning ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"), size,
        accentColor());
    update();
}

QString OperationCompletionToast::message() const
{
    return m_message->text();
}

QColor OperationCompletionToast::accentColor() const
{
    return m_warning ? ColorPalette::amber : ColorPalette::green;
}

void OperationCompletionToast::paintEvent(QPaintEvent *)
{
    QColor border = accentColor();
    border.setAlphaF(0.42f);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The 1 pixel pen is centred on its path, so the half pixel inset keeps the whole border
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

#include "moc_OperationCompletionToast.cpp"
