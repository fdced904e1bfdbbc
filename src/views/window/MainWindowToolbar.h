#pragma once

#include <QKeySequence>
#include <QList>
#include <QToolBar>

#include <functional>

class ContentView;
class PaneViewModel;
class QAction;

// One button of the toolbar that opens a window-level tool (command palette, operation centre,
// process viewer, connect to server, network locations).
struct MainWindowTool {
    QString title;
    QString symbol;
    QString helpText;
    QKeySequence shortcut;
    std::function<void(ContentView &window)> action;
};

// The main window's toolbar: first a button per registered tool, in registration order, then the
// toggles of the selected tab: hidden files, the shared command bar, dual pane and swap panes.
// A toggle whose meaning flips shows the title, symbol and help text of what a click will do.
class MainWindowToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit MainWindowToolbar(ContentView &window, QWidget *parent = nullptr);

    // Each tool registers its button once at start; windows built later show it.
    static void registerTool(MainWindowTool tool);
    static void clearTools();

    QList<QAction *> toolActions() const { return m_toolActions; }
    QAction *hiddenFilesAction() const { return m_hiddenFiles; }
    QAction *commandBarAction() const { return m_commandBar; }
    QAction *dualPaneAction() const { return m_dualPane; }
    QAction *swapPanesAction() const { return m_swapPanes; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void watchSelectedTab();
    void refreshIcons();

    ContentView &m_window;
    QList<QAction *> m_toolActions;
    QList<QString> m_toolSymbols;
    QAction *m_hiddenFiles;
    QAction *m_commandBar;
    QAction *m_dualPane;
    QAction *m_swapPanes;
    QList<QMetaObject::Connection> m_paneConnections;
};
