#pragma once

#include <QMetaObject>
#include <QTabBar>

class ExplorerTab;
class TabsModel;
class QUrl;

// The row of tabs of the main window, bound to the tabs model: one button per tab, titled after
// its active pane and tinted with the tab's own accent hue. The last tab cannot be closed.
class TabStripView : public QTabBar {
    Q_OBJECT
public:
    explicit TabStripView(TabsModel &tabs, QWidget *parent = nullptr);

    static QString title(const ExplorerTab &tab);
    static QString title(bool showingThisPC, const QUrl &url);

private:
    void rebuild();
    void refreshTab(int index);
    void showSelection();

    TabsModel &m_tabs;
    QList<QMetaObject::Connection> m_paneConnections;
    bool m_rebuilding = false;
};
