/*
 * Turns choices in the tray menu into commands on one tabs model, bringing a main window forward
 * where the choice calls for it. Opening the settings is passed to `showMainWindow` as a
 * follow-up, because it has to wait until a window is registered.
 */
#include "app/CorvalentMenuBarMenu.h"

#include "app/MainWindowRegistry.h"
#include "commands/Commands.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"

CorvalentMenuBarMenu::CorvalentMenuBarMenu(OpenWindow openWindow, TabsModel &tabs, QWidget *parent)
    : QMenu(tr("Corvalent"), parent)
    , m_openWindow(std::move(openWindow))
    , m_tabs(tabs)
{
    const auto run = [this](CommandID id) { Commands::run(id, { m_tabs }); };
    connect(addAction(tr("Open Corvalent")), &QAction::triggered, this, [this] { showMainWindow(); });
    addSeparator();
    connect(addAction(Commands::title(CommandID::newTab)), &QAction::triggered, this, [this, run] {
        // The command runs straight after this call, even if a new window is still on its way.
        showMainWindow();
        run(CommandID::newTab);
    });
    m_details = addAction(QString());
    connect(m_details, &QAction::triggered, this, [this, run] {
        run(CommandID::toggleInfoPanel);
        showMainWindow();
    });
    addSeparator();
    connect(addAction(tr("Settings…")), &QAction::triggered, this,
        [this, run] { showMainWindow([run] { run(CommandID::openSettings); }); });
    connect(addAction(Commands::title(CommandID::sendFeedback)), &QAction::triggered, this,
        [run] { run(CommandID::sendFeedback); });
    addSeparator();
    QAction *quit = addAction(Commands::title(CommandID::quit));
    quit->setShortcut(Commands::command(CommandID::quit).menuKey);
    connect(quit, &QAction::triggered, this, [run] { run(CommandID::quit); });
    // The active pane and its panel can change while the menu is closed, so the title is
    // recomputed before each opening. The direct call below replaces the empty text the item was
    // created with.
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
    // The new window may have registered itself while `m_openWindow` ran. If not, polling takes
    // over: 20 attempts, 50 ms apart, or about one second.
    if (registry.raise()) {
        if (followUp)
            followUp();
        return;
    }
    registry.raiseWithRetry(raiseAttempts, std::move(followUp));
}

void CorvalentMenuBarMenu::updateDetailsTitle()
{
    const PaneViewModel *pane = m_tabs.activePane();
    m_details->setText(pane && pane->showInfoPanel() ? tr("Hide Details") : tr("Show Details"));
}

#include "moc_CorvalentMenuBarMenu.cpp"
