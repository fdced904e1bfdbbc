#pragma once

#include <QApplication>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CorvalentApp;
class CorvalentMainWindow;
class ExplorerTab;
class FilePaneView;
class PaneViewModel;
class QRect;
class RecentLocationsStore;
class RecoveryManager;
class QUrl;
struct SFTPConnectionRequest;
class TabsModel;
class UndoCenter;

// What the screenshot programs share: they run under Xvfb from scripts/screenshots, and stop at the
// first thing that goes wrong, naming it.
namespace ScreenshotSupport {

[[noreturn]] void fail(const QString &what);
// Runs the event loop until `condition` holds; fails after `timeoutMs`, naming `what`.
void waitFor(const std::function<bool()> &condition, const QString &what, int timeoutMs = 20000);
// Lets the window system show what changed; nothing signals a finished frame from outside.
void settle(int ms = 600);
// Writes to the standard error the texts and symbols of the shown windows that do not read on what
// is behind them (see ContrastAudit.h), each line starting "contrast" and the picture's name.
void reportContrast(const QString &picture);
// Saves the window with its frame as a PNG, then reports its contrast.
void grab(const QWidget &window, const QString &path);
// Saves the screen inside `area` (global coordinates), so that menus over the window are in it.
void grab(const QWidget &widget, const QRect &area, const QString &path);
// Where `widget` stands on the screen, for `grab`.
QRect globalRect(const QWidget &widget);
// Writes `contents` to `path`, making its folders; returns `path`.
QString writeFile(const QString &path, const QByteArray &contents);

// The test servers' password user, when their fixtures are given (CORVALENT_TEST_FIXTURES).
std::optional<SFTPConnectionRequest> testServerRequest();
// Connects the shared connection manager, trusting every host key it is shown from now on as a user
// would; fails when it cannot connect. Returns the folder the connection opened on.
QUrl connectToServer(const SFTPConnectionRequest &request);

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

// A pane in a plain window of its own, over tabs of their own, for the programs that picture a pane
// without the main window: run as `<program> <output folder>`. Arrange the tab's panes, then `show`.
class PaneScene {
public:
    PaneScene(int &argc, char **argv);
    ~PaneScene();

    const QString &outputFolder() const { return m_out; }
    TabsModel &tabs() const { return *m_tabs; }
    ExplorerTab &tab() const;
    // The tab's left pane: the one `show` puts in the window.
    PaneViewModel &pane() const;
    QWidget &window() { return m_window; }
    // Shows the window at `size` with a view of the pane, its details column available.
    FilePaneView &show(QSize size);

private:
    QApplication m_application;
    QString m_out;
    QTemporaryDir m_appFolder;
    std::unique_ptr<RecoveryManager> m_recovery;
    std::unique_ptr<RecentLocationsStore> m_recents;
    std::unique_ptr<UndoCenter> m_undo;
    std::unique_ptr<TabsModel> m_tabs;
    // Last, so that the window and its view go before the tabs they show.
    QWidget m_window;
};

} // namespace ScreenshotSupport
