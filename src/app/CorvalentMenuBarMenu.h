#pragma once

#include <QMenu>

#include <functional>

class TabsModel;

// The tray icon's menu: open the window, a new tab, the details panel, settings, feedback, quit.
// Items that need the window bring it forward first, opening a new one when none is left. Its
// commands come from the command table and act on `tabs`.
class CorvalentMenuBarMenu : public QMenu {
    Q_OBJECT
public:
    // How many times a newly opened window is looked for before a follow-up is dropped.
    static constexpr int raiseAttempts = 20;

    using OpenWindow = std::function<void()>;

    CorvalentMenuBarMenu(OpenWindow openWindow, TabsModel &tabs, QWidget *parent = nullptr);

    // Raises the main window (opening one when none is registered) and runs `followUp` once it is
    // up; the follow-up is dropped when no window appears within the retry period.
    void showMainWindow(std::function<void()> followUp = {});

    QAction *detailsAction() const { return m_details; }
    // Recomputes the details item's title from the active pane.
    void updateDetailsTitle();

private:
    OpenWindow m_openWindow;
    TabsModel &m_tabs;
    QAction *m_details;
};
