/*
 * Draws a separator by fixing one dimension to a single pixel, leaving the length to the layout,
 * and filling it with a colour looked up at each paint, so a scheme change needs only a repaint.
 */
#include "views/window/DividerLine.h"

#include "app/Materials.h"
#include "app/ThemeManager.h"

#include <QPainter>

DividerLine::DividerLine(Qt::Orientation orientation, double opacity, ThemeManager &theme, QWidget *parent)
    : QWidget(parent)
    , m_opacity(opacity)
    , m_theme(theme)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    connect(&m_theme, &ThemeManager::darkChanged, this, qOverload<>(&QWidget::update));
}

void DividerLine::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Materials::divider(m_theme.isDark(), m_opacity));
}

#include "moc_DividerLine.cpp"
