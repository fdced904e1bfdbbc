#include "app/CorvalentMainWindow.h"

#include "app/AppearanceSettings.h"
#include "app/MainMenuBar.h"
#include "app/MainWindowRegistry.h"
#include "platform/Compositor.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/window/ContentView.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/KeyMonitor.h"
#include "views/window/MainWindowToolbar.h"

#include <QCloseEvent>
#include <QPainter>

CorvalentMainWindow::CorvalentMainWindow(MenuCommands &commands, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("corvalent-main-window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Corvalent"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(1200, 760);
    setMenuBar(MainMenuBar::create(commands, this));
    // A translucent window is made only where a compositor can show what lies behind it; the
    // window then paints its own opaque backdrop unless the glass background asks to be clear.
    if (Compositor::isRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    m_content = new ContentView;
    m_background = m_content->background();
    connect(m_background, &CorvalentBackground::wantsClearWindowChanged, this, qOverload<>(&QWidget::update));
    setCentralWidget(m_content);
    addToolBar(Qt::TopToolBarArea, new MainWindowToolbar(*m_content, this));

    KeyboardShortcutManager &shortcuts = KeyboardShortcutManager::shared();
    new KeyMonitor(*m_content, m_content->tabsModel(), shortcuts);
    // With several windows the shortcuts' requests go to the registered one.
    connect(&shortcuts, &KeyboardShortcutManager::toolbarActionRequested, this, [this](ShortcutAction action) {
        if (isRegistered())
            Q_EMIT toolbarAction(action);
    });
    connect(&shortcuts, &KeyboardShortcutManager::openSettingsRequested, this, [this] {
        if (isRegistered())
            Q_EMIT openSettings();
    });
    connect(this, &CorvalentMainWindow::toolbarAction, this, &CorvalentMainWindow::handleToolbarAction);
    connect(this, &CorvalentMainWindow::openSettings, m_content, &ContentView::openSettings);
}

CorvalentMainWindow::~CorvalentMainWindow()
{
    MainWindowRegistry::shared().unregister(this);
}

CorvalentMainWindow *CorvalentMainWindow::registered()
{
    return qobject_cast<CorvalentMainWindow *>(MainWindowRegistry::shared().registeredWindow());
}

bool CorvalentMainWindow::isRegistered() const
{
    return MainWindowRegistry::shared().registeredWindow() == this;
}

void CorvalentMainWindow::handleToolbarAction(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::connectToServer:
        m_content->connectToServer();
        break;
    default:
        // The operation centre, process viewer, network browser and SSH terminal have no view
        // here yet; the shortcut manager does not offer them.
        break;
    }
}

void CorvalentMainWindow::paintEvent(QPaintEvent *event)
{
    if (testAttribute(Qt::WA_TranslucentBackground) && !m_background->wantsClearWindow())
        QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
    QMainWindow::paintEvent(event);
}

void CorvalentMainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        AppearanceSettings &settings = AppearanceSettings::shared();
        if (settings.fullScreen() != isFullScreen())
            settings.setValue(AppearanceSettings::Key::FullScreen, isFullScreen());
    }
}

void CorvalentMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    MainWindowRegistry::shared().setRegisteredWindow(this);
}

void CorvalentMainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        MainWindowRegistry::shared().unregister(this);
}

#include "moc_CorvalentMainWindow.cpp"
