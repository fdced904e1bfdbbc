#pragma once

#include <QApplication>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class CorvalentApp;
class CorvalentMainWindow;
class QRect;
class QWidget;

// What the screenshot programs share: they run under Xvfb from scripts/screenshots, and stop at the
// first thing that goes wrong, naming it.
namespace ScreenshotSupport {

[[noreturn]] void fail(const QString &what);
// Runs the event loop until `condition` holds; fails after `timeoutMs`, naming `what`.
void waitFor(const std::function<bool()> &condition, const QString &what, int timeoutMs = 20000);
// Lets the window system show what changed; nothing signals a finished frame from outside.
void settle(int ms = 600);
// Saves the window with its frame as a PNG.
void grab(const QWidget &window, const QString &path);
// Saves the screen inside `area` (global coordinates), so that menus over the window are in it.
void grab(const QWidget &widget, const QRect &area, const QString &path);

// The app as a user starts it, for the programs that picture its main window: run as
// `<program> <output folder> <name suffix>`; the window is shown at `windowSize`.
class RunningApp {
public:
    RunningApp(int &argc, char **argv, QSize windowSize);
    ~RunningApp();

    const QString &outputFolder() const { return m_out; }
    const QString &nameSuffix() const { return m_suffix; }
    CorvalentMainWindow &window() const { return *m_window; }

private:
    QApplication m_application;
    QString m_out;
    QString m_suffix;
    std::unique_ptr<CorvalentApp> m_app;
    CorvalentMainWindow *m_window = nullptr;
};

} // namespace ScreenshotSupport
