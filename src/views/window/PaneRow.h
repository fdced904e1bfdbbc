#pragma once

#include "pane/ExplorerTab.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppearanceSettings;
class DividerLine;
class TabContentView;
class TabsModel;
class ThemeManager;

// The row below the tab strip: the sidebar (unless "sidebarVisibilityMode" is "hidden"), a thin
// divider (not under the glass theme), and the content of the selected tab, built anew for every
// tab switch. The sidebar is whatever the registered sidebar builder gives; without one the row
// behaves as with the sidebar hidden.
class PaneRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 258;
    static constexpr int glassSidebarWidth = 259;
    using SidebarBuilder = std::function<QWidget *(QWidget *parent)>;

    PaneRow(TabsModel &tabs, ThemeManager &theme, AppearanceSettings &settings, SidebarBuilder sidebar,
        QWidget *parent = nullptr);

    TabContentView *tabContent() const;
    QWidget *sidebar() const { return m_sidebar; }
    bool sidebarShown() const;
    bool dividerShown() const;

private:
    void showSelectedTab();
    void refreshSidebar();

    TabsModel &m_tabs;
    ThemeManager &m_theme;
    AppearanceSettings &m_settings;
    QWidget *m_sidebar = nullptr;
    DividerLine *m_divider;
    QPointer<TabContentView> m_content;
    QPointer<ExplorerTab> m_shownTab;
};
