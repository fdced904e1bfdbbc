#pragma once

#include <QMetaObject>
#include <QTabBar>
#include <QUuid>

class AppearanceSettings;
class ExplorerTab;
class TabsModel;
class QUrl;

// The row of tabs of the main window, bound to the tabs model: one tab per tab of the model,
// titled after its active pane, with a folder symbol in the tab's own accent colour. The last tab
// cannot be closed. It scrolls with arrow buttons when the tabs do not fit.
class TabStripView : public QTabBar {
    Q_OBJECT
public:
    explicit TabStripView(TabsModel &tabs, AppearanceSettings &settings, QWidget *parent = nullptr);

    static QString title(const ExplorerTab &tab);
    static QString title(bool showingThisPC, const QUrl &url);
    // The tab's accent (hue from its id, saturation 0.76, brightness 0.98), or `fallback` while
    // tab accent colours are off.
    static QColor accentColor(const QUuid &id, bool accentsEnabled, const QColor &fallback);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void refreshTab(int index);
    void showSelection();

    TabsModel &m_tabs;
    AppearanceSettings &m_settings;
    QList<QMetaObject::Connection> m_paneConnections;
    bool m_rebuilding = false;
};
