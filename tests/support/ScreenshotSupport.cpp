#include "support/ScreenshotSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace ScreenshotSupport {

void fail(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
        qPrintable(what));
    std::exit(1);
}

void waitFor(const std::function<bool()> &condition, const QString &what, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            fail(QStringLiteral("timed out waiting for ") + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void grab(const QWidget &window, const QString &path)
{
    grab(window, window.frameGeometry(), path);
}

void grab(const QWidget &widget, const QRect &area, const QString &path)
{
    const QPixmap shot = widget.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(path))
        fail(QStringLiteral("cannot save ") + path);
}

} // namespace ScreenshotSupport
