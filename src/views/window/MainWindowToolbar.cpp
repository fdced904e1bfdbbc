/*
 * Builds the toolbar from a process-wide list of registered tools plus four fixed actions that act
 * on the selected tab or the settings. Clicks change the model or the settings, whose signals lead
 * back to refresh(), which sets titles, help texts, checks and icons from the current state. Since
 * tabs come and go, watchSelectedTab moves the pane connections to the tab now selected before it
 * refreshes. The code relies on a selected tab being there whenever the toolbar is built or
 * refreshed.
 */
#include "views/window/MainWindowToolbar.h"

#include "app/AppearanceSettings.h"
#include "app/Symbols.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/window/ContentView.h"

#include <QAction>
#include <QSizePolicy>

namespace {

QList<MainWindowTool> &registeredTools()
{
    // Created on first use, so tools can register at any point of the start-up. Toolbars read the
    // list in their constructor, so later calls to registerTool or clearTools leave existing ones
    // as they are.
    static QList<MainWindowTool> tools;
    return tools;
}

QIcon symbolIcon(const QString &name, const QWidget &widget)
{
    // The colour is baked into the icon, so it has to be made again when the palette changes.
    return Symbols::icon(name, widget.palette().color(QPalette::WindowText), 18);
}

} // namespace

void MainWindowToolbar::registerTool(MainWindowTool tool)
{
    registeredTools().append(std::move(tool));
}

void MainWindowToolbar::clearTools()
{
    registeredTools().clear();
}

MainWindowToolbar::MainWindowToolbar(ContentView &window, QWidget *parent)
    : QToolBar(parent)
    , m_window(window)
{
    setObjectName(QStringLiteral("main-window-toolbar"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(18, 18));

    for (const MainWindowTool &tool : registeredTools()) {
        QAction *action = addAction(tool.title);
        action->setToolTip(tool.helpText);
        action->setShortcut(tool.shortcut);
        // The action is copied into the lambda, which keeps the button working after clearTools().
        // It must not be empty, since calling an empty std::function throws.
        connect(action, &QAction::triggered, this, [this, run = tool.action] { run(m_window); });
        // These two lists run in parallel: refreshIcons pairs an action with its symbol by index,
        // so both must grow together.
        m_toolActions << action;
        m_toolSymbols << tool.symbol;
    }

    auto *spacer = new QWidget(this);
    // The expanding spacer takes the spare width and pushes the toggles to the far end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    TabsModel &tabs = m_window.tabsModel();
    AppearanceSettings &settings = m_window.settings();
    // Left without a title here; refresh() supplies one that fits the current state.
    m_hiddenFiles = addAction(QString());
    connect(m_hiddenFiles, &QAction::triggered, this, [&tabs] { tabs.setShowHidden(!tabs.selectedTabShowsHidden()); });
    m_commandBar = addAction(QString());
    connect(m_commandBar, &QAction::triggered, this,
        [&settings] { settings.setCommandBarVisible(!settings.commandBarVisible()); });
    m_dualPane = addAction(tr("Dual Pane"));
    m_dualPane->setCheckable(true);
    m_dualPane->setToolTip(tr("Toggle dual pane"));
    // Listens to triggered rather than toggled: setChecked in refresh() emits toggled, which would
    // write the state back to the tab when another tab is selected.
    connect(m_dualPane, &QAction::triggered, this, [&tabs](bool dual) {
        ExplorerTab *tab = tabs.selectedTab();
        tab->setDualPane(dual);
        // A one-pane tab acts on its left pane.
        if (!dual)
            tab->setActivePane(0);
    });
    m_swapPanes = addAction(tr("Swap Panes"));
    m_swapPanes->setToolTip(tr("Swap the left and right panes without moving files"));
    connect(m_swapPanes, &QAction::triggered, this, [&tabs] { tabs.selectedTab()->swapPanes(); });

    // A change within a tab may replace its panes as well as its flags, so all three signals
    // rebuild the pane connections instead of only refreshing.
    connect(&tabs, &TabsModel::selectedIDChanged, this, &MainWindowToolbar::watchSelectedTab);
    connect(&tabs, &TabsModel::tabsChanged, this, &MainWindowToolbar::watchSelectedTab);
    connect(&tabs, &TabsModel::tabChanged, this, &MainWindowToolbar::watchSelectedTab);
    connect(&settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::CommandBarVisible)
            refresh();
    });
    // Has to come after the four actions exist, as refresh() uses them all.
    watchSelectedTab();
}

void MainWindowToolbar::watchSelectedTab()
{
    // Without this, panes of tabs no longer selected would keep triggering refreshes, and repeated
    // calls would stack up connections to the same pane. For a pane already deleted, disconnect
    // merely returns false.
    for (const QMetaObject::Connection &connection : std::as_const(m_paneConnections))
        disconnect(connection);
    m_paneConnections.clear();
    for (PaneViewModel *pane : m_window.tabsModel().selectedTab()->panes())
        m_paneConnections << connect(pane, &PaneViewModel::showHiddenChanged, this, &MainWindowToolbar::refresh);
    refresh();
}

void MainWindowToolbar::refresh()
{
    const bool showsHidden = m_window.tabsModel().selectedTabShowsHidden();
    m_hiddenFiles->setText(showsHidden ? tr("Hide hidden files") : tr("Show hidden files"));
    m_hiddenFiles->setToolTip(
        showsHidden ? tr("Hide hidden files in both panes") : tr("Show hidden files in both panes"));
    const bool commandBar = m_window.settings().commandBarVisible();
    m_commandBar->setText(commandBar ? tr("Hide command bar") : tr("Show command bar"));
    m_commandBar->setToolTip(commandBar ? tr("Hide shared command bar") : tr("Show shared command bar"));
    const bool dual = m_window.tabsModel().selectedTab()->dualPane();
    m_dualPane->setChecked(dual);
    // Swapping needs two panes, so the action follows the dual-pane state.
    m_swapPanes->setEnabled(dual);
    refreshIcons();
}

void MainWindowToolbar::changeEvent(QEvent *event)
{
    QToolBar::changeEvent(event);
    // The widgets' palettes follow a theme's only after the theme has announced the change, so the
    // symbols are drawn again from the palette the bar ends up with.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
}

void MainWindowToolbar::refreshIcons()
{
    for (int index = 0; index < m_toolActions.size(); ++index)
        m_toolActions.at(index)->setIcon(symbolIcon(m_toolSymbols.at(index), *this));
    m_hiddenFiles->setIcon(symbolIcon(
        m_window.tabsModel().selectedTabShowsHidden() ? QStringLiteral("eye") : QStringLiteral("eye.slash"), *this));
    m_commandBar->setIcon(symbolIcon(m_window.settings().commandBarVisible() ? QStringLiteral("rectangle.3.group.fill")
                                                                             : QStringLiteral("rectangle.3.group"),
        *this));
    m_dualPane->setIcon(symbolIcon(QStringLiteral("rectangle.split.2x1"), *this));
    m_swapPanes->setIcon(symbolIcon(QStringLiteral("arrow.left.arrow.right"), *this));
}

#include "moc_MainWindowToolbar.cpp"
