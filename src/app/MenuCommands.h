#pragma once

#include <QObject>

class PaneViewModel;
class ProgressCenter;
class TabsModel;

// What the items of the main menu and the tray menu do. Every command that acts on a pane acts on
// the active pane of the selected tab at the moment it runs.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    enum class PaneCommand {
        NewFolder,
        Copy,
        Cut,
        Paste,
        Delete,
        CopyPath,
        ToggleHiddenFiles,
        ToggleInfoPanel,
        Back,
        Forward,
        Up,
        OpenSelection,
        Refresh,
        QuickLook,
    };
    Q_ENUM(PaneCommand)

    // Standard text editing, forwarded to the focused text field.
    enum class TextCommand { Cut, Copy, Paste, SelectAll };

    // The default collaborators are the shared ones.
    explicit MenuCommands(TabsModel *tabs = nullptr, ProgressCenter *progress = nullptr, QObject *parent = nullptr);

    static MenuCommands &shared();

    void showAbout();
    void checkForUpdates();
    void sendFeedback();
    // Opens the privacy setting for full disk access; there is none on Linux, so it does nothing.
    void openFullDiskAccessSettings() {}
    void newTab();
    // Closes the selected tab when there are several (the last remaining one is then selected);
    // otherwise closes the active window unless it is a sheet (a window-modal dialog).
    void closeTab();
    void undoFileOperation();
    void redoFileOperation();
    void perform(PaneCommand command);
    // Whether the active pane shows its info panel (the tray's details item reads it).
    bool activePaneShowsInfoPanel() const;
    void performText(TextCommand command);
    void quit();

private:
    TabsModel &tabs() const;
    ProgressCenter &progress() const;

    TabsModel *m_tabs;
    ProgressCenter *m_progress;
};
