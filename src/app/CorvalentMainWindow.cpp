/*
 * Builds the main window around one content widget and reports its state to the shared registry
 * and settings. The content comes first in the constructor because the background, tabs model,
 * toolbar and key monitor are taken from it or built on it. From then on events drive the window:
 * showing registers it, closing or destruction withdraws it, and a window state change may update
 * the full-screen setting.
 */
#include "app/CorvalentMainWindow.h"

#include "app/ActivationAfterDialogs.h"
#include "app/AppearanceSettings.h"
#include "app/MainMenuBar.h"
#include "app/MainWindowRegistry.h"
#include "app/WindowPlacement.h"
#include "commands/CommandActions.h"
#include "platform/Compositor.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/window/ContentView.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/KeyMonitor.h"
#include "views/window/MainWindowToolbar.h"

#include <QCloseEvent>
#include <QPainter>

CorvalentMainWindow::CorvalentMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("corvalent-main-window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Corvalent"));
    WindowPlacement::centreOnScreen(*this, QSize(1200, 760), QSize(minimumWidth, minimumHeight));
    // A translucent window is made only where a compositor can show what lies behind it; the
    // window then paints its own opaque backdrop unless the glass background asks to be clear.
    if (Compositor::isRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    m_content = new ContentView;
    m_background = m_content->background();
    // `paintEvent` decides whether the backdrop is filled, so a change of this wish needs a
    // repaint to show.
    connect(m_background, &CorvalentBackground::wantsClearWindowChanged, this, qOverload<>(&QWidget::update));
    setCentralWidget(m_content);
    // The menu bar below takes its actions from `m_commands`, so the commands must exist first.
    m_commands = new CommandActions(m_content->tabsModel(), *this);
    setMenuBar(MainMenuBar::create(*m_commands, this));
    addToolBar(Qt::TopToolBarArea, new MainWindowToolbar(*m_content, this));

    new KeyMonitor(*m_content, m_content->tabsModel(), KeyboardShortcutManager::shared());
    new ActivationAfterDialogs(*this);
}

CorvalentMainWindow::~CorvalentMainWindow()
{
    // Covers a window destroyed without a close event; after an accepted close there is normally
    // nothing left to forget.
    MainWindowRegistry::shared().unregister(this);
}

CorvalentMainWindow *CorvalentMainWindow::registered()
{
    return qobject_cast<CorvalentMainWindow *>(MainWindowRegistry::shared().registeredWindow());
}

void CorvalentMainWindow::runWindowCommand(CommandID id)
{
    switch (id) {
    case CommandID::openSettings:
        m_content->openSettings();
        break;
    case CommandID::showOperationCenter:
        m_content->openOperationCenter();
        break;
    case CommandID::connectToServer:
        m_content->connectToServer();
        break;
    default:
        break;
    }
}

void CorvalentMainWindow::paintEvent(QPaintEvent *event)
{
    // Qt fills no backdrop for a translucent window, so this does it. The temporary painter ends
    // with the statement, before the base class paints.
    if (testAttribute(Qt::WA_TranslucentBackground) && !m_background->wantsClearWindow())
        QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
    QMainWindow::paintEvent(event);
}

void CorvalentMainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        AppearanceSettings &settings = AppearanceSettings::shared();
        // Minimising and maximising also arrive here; the comparison avoids a write when the
        // full-screen state is already the stored one.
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
    // An ignored close leaves the window open and registered. After an accepted one
    // `WA_DeleteOnClose` deletes it a little later, so it is forgotten now to keep the tray menu
    // from raising it meanwhile.
    if (event->isAccepted())
        MainWindowRegistry::shared().unregister(this);
}

#include "moc_CorvalentMainWindow.cpp"
