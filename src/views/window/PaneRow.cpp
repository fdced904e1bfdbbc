/*
 * Lays out one row of sidebar, divider and tab content, and swaps the content when the tab model
 * reports a change. Signals from the tab model lead to showSelectedTab, while theme changes and
 * the sidebar setting lead to refreshSidebar, so the two halves update independently. The
 * constructor runs both once to set the first state.
 */
#include "views/window/PaneRow.h"

#include "app/AppearanceSettings.h"
#include "app/ThemeManager.h"
#include "pane/TabsModel.h"
#include "views/window/DividerLine.h"
#include "views/window/PaneSlotView.h"
#include "views/window/TabContentView.h"

#include <QHBoxLayout>

PaneRow::PaneRow(
    TabsModel &tabs, ThemeManager &theme, AppearanceSettings &settings, SidebarBuilder sidebar, QWidget *parent)
    : QWidget(parent)
    , m_tabs(tabs)
    , m_theme(theme)
    , m_settings(settings)
    , m_divider(new DividerLine(Qt::Vertical, 0.35, theme, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (sidebar) {
        m_sidebar = sidebar(this);
        layout->addWidget(m_sidebar);
    }
    layout->addWidget(m_divider);
    connect(&m_tabs, &TabsModel::selectedIDChanged, this, &PaneRow::showSelectedTab);
    connect(&m_tabs, &TabsModel::tabsChanged, this, &PaneRow::showSelectedTab);
    // Width and divider follow the theme only, not the colour scheme.
    connect(&m_theme, &ThemeManager::themeChanged, this, &PaneRow::refreshSidebar);
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::SidebarVisibilityMode)
            refreshSidebar();
    });
    refreshSidebar();
    showSelectedTab();
}

bool PaneRow::sidebarShown() const
{
    // False without a builder whatever the setting says, so the divider, which asks here first,
    // stays hidden too.
    return m_sidebar && m_settings.sidebarVisibilityMode() != SidebarVisibilityMode::Hidden;
}

bool PaneRow::dividerShown() const
{
    return sidebarShown() && m_theme.theme() != AppTheme::Glass;
}

void PaneRow::refreshSidebar()
{
    if (m_sidebar) {
        m_sidebar->setFixedWidth(m_theme.theme() == AppTheme::Glass ? glassSidebarWidth : sidebarWidth);
        m_sidebar->setVisible(sidebarShown());
    }
    m_divider->setVisible(dividerShown());
}

void PaneRow::showSelectedTab()
{
    ExplorerTab *selected = m_tabs.selectedTab();
    // Both tab signals land here, so an unchanged selection keeps its content. m_shownTab is a
    // QPointer that turns null when its tab is destroyed, so a new tab at the same address is not
    // mistaken for the old one.
    if (selected == m_shownTab && m_content)
        return;
    if (m_content) {
        // Later, not now: the switch may come from inside the old content.
        m_content->hide();
        // Unparenting takes it out of the layout at once, so it does not share the row with its
        // successor until deletion.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_shownTab = selected;
    m_content = new TabContentView(*selected, m_theme, m_settings, this);
    layout()->addWidget(m_content);
}

TabContentView *PaneRow::tabContent() const
{
    return m_content;
}

#include "moc_PaneRow.cpp"
