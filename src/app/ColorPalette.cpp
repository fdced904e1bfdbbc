/*
 * Looks the colour up on every call, so no stale value is kept.
 */
#include "app/ColorPalette.h"

#include <QGuiApplication>
#include <QPalette>

namespace ColorPalette {

QColor windowBackground()
{
    return QGuiApplication::palette().color(QPalette::Window);
}

} // namespace ColorPalette
