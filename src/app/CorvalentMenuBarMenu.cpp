#include "app/CorvalentMenuBarMenu.h"

#include "app/CorvalentMainWindow.h"
#include "app/MainWindowRegistry.h"
#include "app/MenuCommands.h"

CorvalentMenuBarMenu::CorvalentMenuBarMenu(OpenWindow openWindow, MenuCommands &commands, QWidget *parent)
    : QMenu(tr("Corvalent"), parent)
    , m_openWindow(std::move(openWindow))
    , m_commands(commands)
{
    connect(addAction(tr("Open Corvalent")), &QAction::triggered, this, [this] { showMainWindow(); });
    addSeparator();
    connect(addAction(tr("New Tab")), &QAction::triggered, this, [this] {
        showMainWindow();
        m_commands.newTab();
    });
    m_details = addAction(QString());
    connect(m_details, &QAction::triggered, this, [this] {
        m_commands.perform(MenuCommands::PaneCommand::ToggleInfoPanel);
        showMainWindow();
    });
    addSeparator();
    connect(addAction(tr("Settings…")), &QAction::triggered, this,
            [this] { showMainWindow([] {
                if (CorvalentMainWindow *window = CorvalentMainWindow::registered())
                    Q_EMIT window->openSettings();
            }); });
    connect(addAction(tr("Send Feedback…")), &QAction::triggered, this, [this] { m_commands.sendFeedback(); });
    addSeparator();
    QAction *quit = addAction(tr("Quit Corvalent"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] { m_commands.quit(); });
    connect(this, &QMenu::aboutToShow, this, &CorvalentMenuBarMenu::updateDetailsTitle);
    updateDetailsTitle();
}

void CorvalentMenuBarMenu::showMainWindow(std::function<void()> followUp)
{
    MainWindowRegistry &registry = MainWindowRegistry::shared();
    if (registry.raise()) {
        if (followUp)
            followUp();
        return;
    }
    if (m_openWindow)
        m_openWindow();
    if (registry.raise()) {
        if (followUp)
            followUp();
        return;
    }
    registry.raiseWithRetry(raiseAttempts, std::move(followUp));
}

void CorvalentMenuBarMenu::updateDetailsTitle()
{
    m_details->setText(m_commands.activePaneShowsInfoPanel() ? tr("Hide Details") : tr("Show Details"));
}

#include "moc_CorvalentMenuBarMenu.cpp"
