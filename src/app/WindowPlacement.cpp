#include "app/WindowPlacement.h"

#include "app/MainWindowRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void showCentered(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    MainWindowRegistry::bringToFront(window);
}

} // namespace WindowPlacement
