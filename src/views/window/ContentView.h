#pragma once

#include "views/window/WindowSheets.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppearanceSettings;
class CommandPaletteView;
class ConnectServerSheet;
struct SavedSSHConnection;
class BackgroundManager;
class CorvalentBackground;
class DividerLine;
class LanguageManager;
class OperationCenterView;
class OperationCompletionToast;
class OperationStatusBar;
class PaneRow;
class PaneViewModel;
class ProgressCenter;
class RecoveryManager;
class RestoreNotice;
class SharedCommandBar;
class TabStripBar;
class TabsModel;
class ThemeManager;
class WindowAlerts;
class QDialog;
class QVBoxLayout;
struct CommandPaletteCommand;

// The root of the main window, from back to front: the window background; the column of the tab
// strip, the shared command bar of the selected tab (while "commandBarVisible" is on) with its
// divider, the restore notice while it shows, the row of sidebar and panes, and the operation
// status bar; over them the completion toast, which lets clicks through. It holds the window-level state that toolbar,
// sidebar, sheets and alerts share, saves the session at once when its window stops being active, and offers a waiting
// interrupted operation when it is shown and whenever the window becomes active again. Holds no file state: actions go
// to the active pane or to the shared models.
class ContentView : public QWidget {
    Q_OBJECT
public:
    using SidebarBuilder = std::function<QWidget *(ContentView &window, QWidget *parent)>;

    // The shared objects, obtained in this order: tabs, progress, recovery, background, theme,
    // language.
    explicit ContentView(QWidget *parent = nullptr);
    ContentView(TabsModel &tabs, ProgressCenter &progress, RecoveryManager &recovery, BackgroundManager &background,
        ThemeManager &theme, LanguageManager &language, AppearanceSettings &settings, QWidget *parent = nullptr);
    ~ContentView() override;

    // The sidebar registers its builder once at start; windows built before that have none.
    static void setSidebarBuilder(SidebarBuilder builder);

    TabsModel &tabsModel() const { return m_tabs; }
    ProgressCenter &progress() const { return m_progress; }
    RecoveryManager &recovery() const { return m_recovery; }
    ThemeManager &themeManager() const { return m_theme; }
    LanguageManager &languageManager() const { return m_language; }
    BackgroundManager &backgroundManager() const { return m_backgroundManager; }
    AppearanceSettings &settings() const { return m_settings; }

    TabStripBar *tabStrip() const { return m_tabStrip; }
    SharedCommandBar *commandBar() const;
    bool commandBarShown() const;
    PaneRow *paneRow() const { return m_paneRow; }
    CorvalentBackground *background() const { return m_background; }
    OperationStatusBar *statusBar() const { return m_statusBar; }
    bool statusBarShown() const;
    RestoreNotice *restoreNotice() const { return m_restoreNotice; }
    // Shown while the progress centre offers a completion message, 56 pixels above the bottom
    // while the status bar shows, else 20.
    OperationCompletionToast *completionToast() const { return m_toast; }
    bool completionToastShown() const;

    // The sidebar's actions in the window.
    void selectFolder(const QUrl &url);
    void showThisPC();
    void disconnectConnection(const QString &sessionKey);
    void manageConnection(const std::optional<QUuid> &profileID);
    void openSettings();
    // The toolbar's "Connect to Server": the connect sheet opens blank.
    void connectToServer();
    // The toolbar's, a key's or a command's: the sheets come once nothing else is on screen.
    void openOperationCenter();
    void openCommandPalette();
    // The palette's choice: the palette closes, and on the next turn of the event loop, once it
    // has gone, the command runs (a tool's sheet opens, or the action runs on the active pane).
    void runPaletteCommand(const CommandPaletteCommand &command);
    // The network browser's choice of an address: once the browser has closed, the connect sheet
    // opens on it.
    void setPendingNetworkAddress(const QString &address);
    // Connects a saved server with its keyring password or key file and opens its start folder in
    // the pane active when the connection is up, marking the profile connected. Without a saved
    // password a user's connect opens the connect sheet on the profile, the automatic one says
    // so in the "SSH Connection" alert; any other failure goes to that alert. Returns at once.
    // A connect asked for a pane that waits for that server (`waitingPane`, else the active pane
    // when it waits: PaneViewModel::disconnectedServer) moves no pane: every pane that waits for
    // the server lists its own folder once it is connected.
    void connectSavedConnection(
        const SavedSSHConnection &profile, bool userInitiated, PaneViewModel *waitingPane = nullptr);
    // The "Connect" of a pane whose server is not connected: the saved profile of that server
    // connects as above, for that pane; without one, the connect sheet opens on the pane's address.
    void connectServerOf(PaneViewModel &pane);

    // Window-level presentation state; the sheets present themselves from these.
    WindowSheets &sheets() const { return *m_sheets; }
    OperationCenterView *operationCenter() const;
    CommandPaletteView *commandPalette() const;
    bool showConnectSheet() const { return m_sheets->isShown(WindowSheet::connect); }
    // The connect sheet presented while showConnectSheet() is set, if any.
    ConnectServerSheet *connectSheet() const;
    void setShowConnectSheet(bool show);
    const std::optional<QUuid> &connectSheetInitialProfileID() const { return m_connectSheetInitialProfileID; }
    const std::optional<QString> &connectSheetInitialAddress() const { return m_connectSheetInitialAddress; }
    // The settings sheet registers its presenter (`WindowSheets::registerPresenter`); until then
    // the flag is set and nothing shows.
    bool showSettings() const { return m_sheets->isShown(WindowSheet::settings); }
    void setShowSettings(bool show);
    // Raised by a change of the interface language (the value at start is no change).
    bool showRelaunchPrompt() const { return m_showRelaunchPrompt; }
    void setShowRelaunchPrompt(bool show);
    // A failed connect of a saved server; the "SSH Connection" alert shows while it holds a text.
    const std::optional<QString> &sshConnectionError() const { return m_sshConnectionError; }
    void setSSHConnectionError(const std::optional<QString> &message);
    // The window's alerts, one on screen at a time.
    WindowAlerts &alerts() const { return *m_alerts; }

Q_SIGNALS:
    void showConnectSheetChanged();
    void showSettingsChanged();
    void showRelaunchPromptChanged();
    void sshConnectionErrorChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QDialog *makeConnectSheet(QWidget *parent);
    QDialog *makeCommandPalette(QWidget *parent);
    void sheetShownChanged(WindowSheet sheet);
    void refreshCommandBar();
    void refreshStatusBar();
    void refreshRestoreNotice();
    void refreshToast();
    void layOutLayers();
    void windowActivationChanged(bool active);
    // Once per window, at its first show: the first saved server marked to reconnect.
    void reconnectAutomatically();

    TabsModel &m_tabs;
    ProgressCenter &m_progress;
    RecoveryManager &m_recovery;
    BackgroundManager &m_backgroundManager;
    ThemeManager &m_theme;
    LanguageManager &m_language;
    AppearanceSettings &m_settings;

    CorvalentBackground *m_background;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    TabStripBar *m_tabStrip;
    QPointer<SharedCommandBar> m_commandBar;
    DividerLine *m_commandBarDivider;
    PaneRow *m_paneRow;
    DividerLine *m_statusBarDivider;
    OperationStatusBar *m_statusBar;
    QWidget *m_restoreNoticeRow = nullptr;
    RestoreNotice *m_restoreNotice = nullptr;
    OperationCompletionToast *m_toast = nullptr;

    std::optional<bool> m_windowActive;
    std::optional<QUuid> m_connectSheetInitialProfileID;
    std::optional<QString> m_connectSheetInitialAddress;
    std::optional<QString> m_pendingNetworkAddress;
    // The pane whose "Connect" opened the connect sheet, while the sheet is up.
    QPointer<PaneViewModel> m_connectSheetPane;
    bool m_showRelaunchPrompt = false;
    std::optional<QString> m_sshConnectionError;
    WindowAlerts *m_alerts = nullptr;
    WindowSheets *m_sheets = nullptr;
    bool m_attemptedAutomaticSSHReconnect = false;
};
