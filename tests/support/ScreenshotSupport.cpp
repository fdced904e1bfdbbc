#include "support/ScreenshotSupport.h"

#include "app/CorvalentApp.h"
#include "app/CorvalentMainWindow.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

namespace {

    // Checked before the application exists, so a wrong call needs no display.
    int &withArguments(int &argc, char **argv)
    {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s <output folder> <name suffix>\n", argv[0]);
            std::exit(2);
        }
        return argc;
    }

} // namespace

RunningApp::RunningApp(int &argc, char **argv, QSize windowSize)
    : m_application(withArguments(argc, argv), argv)
    , m_out(QFile::decodeName(argv[1]))
    , m_suffix(QFile::decodeName(argv[2]))
{
    Settings::configureApplication();
    m_app = std::make_unique<CorvalentApp>(m_application);
    m_app->buildScenes();
    waitFor([this] { return (m_window = CorvalentMainWindow::registered()) && m_window->isVisible(); },
        QStringLiteral("the main window"));
    m_window->resize(windowSize);
}

RunningApp::~RunningApp() = default;

} // namespace ScreenshotSupport
