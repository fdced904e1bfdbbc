/*
 * Sets up the app, or one pane in a window, for a screenshot program and saves pictures of what
 * the screen shows. Each scene's constructor makes the QApplication first and then what depends on
 * it. The program arranges the scene, runs the event loop through waitFor or settle until it is
 * drawn, and calls grab, which saves the picture and then audits the visible windows. Waiting,
 * saving, writing and connecting end the process through fail when they go wrong, so they return
 * no error.
 */
#include "support/ScreenshotSupport.h"

#include "app/CorvalentApp.h"
#include "app/CorvalentMainWindow.h"
#include "app/ThemeManager.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/TabsModel.h"
#include "platform/Settings.h"
#include "remote/SFTPConnectionManager.h"
#include "support/ContrastAudit.h"
#include "views/pane/FilePaneView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoroTask>

#include <cstdio>
#include <cstdlib>

namespace ScreenshotSupport {

void fail(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
        qPrintable(what));
    // exit does not unwind the stack, so the callers' local objects, a PaneScene's temporary
    // folder for one, are not destroyed.
    std::exit(1);
}

void waitFor(const std::function<bool()> &condition, const QString &what, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock: one that already holds returns without running any
    // event, whatever the timeout.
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
    // Window 0 stands for the screen itself, so the picture has what the window system drew there,
    // not a fresh rendering of `widget`, which only names the screen.
    const QPixmap shot = widget.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(path))
        fail(QStringLiteral("cannot save ") + path);
    reportContrast(QFileInfo(path).fileName());
}

void reportContrast(const QString &picture)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // windowType() is the exact type, so menus and tooltips are left out while dialogs and
        // plain windows are audited.
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        for (const ContrastShortfall &shortfall : contrastShortfalls(*window)) {
            std::fprintf(stderr, "contrast %s, %s: %s\n", qPrintable(picture), window->metaObject()->className(),
                describe(shortfall).c_str());
        }
    }
}

QRect globalRect(const QWidget &widget)
{
    // The widget's own origin mapped to the screen is its top left corner; a window's frame lies
    // outside this rectangle.
    return QRect(widget.mapToGlobal(QPoint()), widget.size());
}

QString writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, so a picture is not taken over a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        fail(QStringLiteral("cannot write ") + path);
    return path;
}

std::optional<SFTPConnectionRequest> testServerRequest()
{
    QFile file(qEnvironmentVariable("CORVALENT_TEST_FIXTURES"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Content that is not JSON, or has no "sftp" object, gives empty objects down the chain: the
    // request then has empty strings and port 0, and is not none.
    const QJsonObject sftp = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("sftp")).toObject();
    SFTPConnectionRequest request;
    request.host = sftp.value(QStringLiteral("host")).toString();
    request.port = sftp.value(QStringLiteral("port")).toInt();
    request.username = sftp.value(QStringLiteral("passwordUser")).toString();
    request.password = sftp.value(QStringLiteral("password")).toString();
    request.initialPath = sftp.value(QStringLiteral("passwordUserHome")).toString();
    return request;
}

QUrl connectToServer(const SFTPConnectionRequest &request)
{
    SFTPConnectionManager &manager = SFTPConnectionManager::shared();
    QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &manager,
        [&manager](const HostKeyTrustPrompt &prompt) { manager.answerHostKeyPrompt(prompt.id, true); });
    std::optional<QUrl> location;
    QString failure;
    // The coroutine takes parameters instead of captures: captures live in the lambda object,
    // which is gone after this statement, while parameters are kept in the coroutine's frame. The
    // two references stay valid because waitFor below returns only once one of them is set, and
    // otherwise exits.
    [](SFTPConnectionManager &m, SFTPConnectionRequest r, std::optional<QUrl> &opened,
        QString &error) -> QCoro::Task<> {
        try {
            opened = co_await m.connect(r);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }(manager, request, location, failure);
    waitFor([&] { return location || !failure.isEmpty(); }, QStringLiteral("the server"));
    if (!location)
        fail(QStringLiteral("cannot connect: ") + failure);
    return *location;
}

namespace {

    // Checked before the application exists, so a wrong call needs no display.
    int &withArguments(int &argc, char **argv, int count, const char *usage)
    {
        // argc counts the program's name as well: with `count` 2, argc must be at least 3, and a
        // call with one argument (argc 2) prints the usage and exits with 2.
        if (argc <= count) {
            std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
            std::exit(2);
        }
        // Returned by reference because QApplication keeps a reference to argc, which must live as
        // long as the application.
        return argc;
    }

} // namespace

// m_application is declared first, so the argument check in its initialiser runs before argv[1]
// and argv[2] are read, and the application outlives the other members.
RunningApp::RunningApp(int &argc, char **argv, QSize windowSize)
    : m_application(withArguments(argc, argv, 2, "<output folder> <name suffix>"), argv)
    , m_out(QFile::decodeName(argv[1]))
    , m_suffix(QFile::decodeName(argv[2]))
{
    Settings::configureApplication();
    m_app = std::make_unique<CorvalentApp>(m_application);
    m_app->buildScenes();
    // Each round looks the window up again, as it may not be registered yet; the last round leaves
    // it in m_window, so the pointer is not null after the wait.
    waitFor([this] { return (m_window = CorvalentMainWindow::registered()) && m_window->isVisible(); },
        QStringLiteral("the main window"));
    m_window->resize(windowSize);
}

// Defined here, where CorvalentApp is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete one.
RunningApp::~RunningApp() = default;

// The tabs model is handed the recovery manager, the recent locations and the undo centre by
// reference, so they are declared, and thus built, before it and destroyed after it.
PaneScene::PaneScene(int &argc, char **argv)
    : m_application(withArguments(argc, argv, 1, "<output folder>"), argv)
    , m_out(QFile::decodeName(argv[1]))
    , m_recovery(std::make_unique<RecoveryManager>(m_appFolder.path()))
    , m_recents(std::make_unique<RecentLocationsStore>())
    , m_undo(std::make_unique<UndoCenter>())
    , m_tabs(std::make_unique<TabsModel>(*m_recovery, *m_recents, *m_undo, [](const QString &) {}))
{
    // In the theme the settings name, as the app would show it.
    Settings::configureApplication();
    ThemeManager::shared().applyAppearance();
}

PaneScene::~PaneScene() = default;

ExplorerTab &PaneScene::tab() const
{
    return *m_tabs->selectedTab();
}

PaneViewModel &PaneScene::pane() const
{
    return *tab().leftPane();
}

FilePaneView &PaneScene::show(QSize size)
{
    m_window.setWindowTitle(QStringLiteral("Corvalent pane"));
    // A widget takes one layout only, so call show once for each scene.
    auto *layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new FilePaneView(pane(), true, true, false, false, {}, &m_window, m_tabs.get());
    // The layout makes the view a child of m_window, which deletes it; the caller must not.
    layout->addWidget(view);
    m_window.resize(size);
    m_window.move(40, 40);
    m_window.show();
    return *view;
}

} // namespace ScreenshotSupport
