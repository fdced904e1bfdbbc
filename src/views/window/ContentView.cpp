/*
 * Builds the main window's content and joins the shared models to the widgets, sheets and alerts
 * on top of them. Model signals lead to refresh methods, which set visibility and, where the toast
 * or a bar could move, end in layOutLayers, since the background, column and toast are placed by
 * hand. Requests for a sheet only set a flag in WindowSheets; its presenters build the dialogs,
 * and sheetShownChanged clears or passes on what a sheet needed. Connects run as coroutines that
 * may outlive the window or the pane that asked, so both are held weakly.
 */
#include "views/window/ContentView.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "app/ThemeManager.h"
#include "commands/Commands.h"
#include "connections/ConnectServerSheet.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/SFTPAddress.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "pane/archives/PaneArchives.h"
#include "platform/Compositor.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SFTPConnectionRequest.h"
#include "settings/ShortcutAction.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/DividerLine.h"
#include "views/window/OperationCenterView.h"
#include "views/window/OperationCompletionToast.h"
#include "views/window/OperationStatusBar.h"
#include "views/window/PaneRow.h"
#include "views/window/PaneSlotView.h"
#include "views/window/RestoreNotice.h"
#include "views/window/SharedCommandBar.h"
#include "views/window/TabContentView.h"
#include "views/window/TabStripBar.h"
#include "views/window/WindowAlerts.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A function-local static is built on first use, so a builder can be registered at any point of
// start-up, whatever order the program's globals are initialised in. It is empty until
// setSidebarBuilder fills it.
ContentView::SidebarBuilder &registeredSidebar()
{
    static ContentView::SidebarBuilder builder;
    return builder;
}

// The sheet of an SFTP tool the palette offers.
WindowSheet sheetOf(CommandPaletteCommand::Kind kind)
{
    // Meant for tool kinds: a shortcut has no sheet and would come out as remoteTerminal, so
    // runPaletteCommand sorts shortcuts out before it asks. With no default case, compilers that
    // check enum switches can point out a new kind left unhandled.
    switch (kind) {
    case CommandPaletteCommand::Kind::sftpUpload:
        return WindowSheet::sftpUpload;
    case CommandPaletteCommand::Kind::sftpSync:
        return WindowSheet::sftpSync;
    case CommandPaletteCommand::Kind::phpPasswordHash:
        return WindowSheet::phpPasswordHash;
    case CommandPaletteCommand::Kind::remoteTerminal:
    case CommandPaletteCommand::Kind::shortcut:
        break;
    }
    return WindowSheet::remoteTerminal;
}

} // namespace

ContentView::ContentView(QWidget *parent)
    // Braces: the shared objects are created in this order (a parenthesised call leaves the order open).
    : ContentView { TabsModel::shared(), ProgressCenter::shared(), RecoveryManager::shared(),
        BackgroundManager::shared(), ThemeManager::shared(), LanguageManager::shared(), AppearanceSettings::shared(),
        parent }
{
}

// The models are kept by reference and have to outlive the window. The pane row, the status bar
// and its divider have no initialiser and hold no usable pointer until the body creates them, so
// nothing that reads them may run earlier.
ContentView::ContentView(TabsModel &tabs, ProgressCenter &progress, RecoveryManager &recovery,
    BackgroundManager &background, ThemeManager &theme, LanguageManager &language, AppearanceSettings &settings,
    QWidget *parent)
    : QWidget(parent)
    , m_tabs(tabs)
    , m_progress(progress)
    , m_recovery(recovery)
    , m_backgroundManager(background)
    , m_theme(theme)
    , m_language(language)
    , m_settings(settings)
    , m_background(new CorvalentBackground(background, theme, settings, Compositor::isRunning(), this))
    , m_column(new QWidget(this))
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_tabStrip(new TabStripBar(tabs, theme, background, settings, m_column))
    , m_commandBarDivider(new DividerLine(Qt::Horizontal, 0.42, theme, m_column))
{
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addWidget(m_tabStrip);
    m_columnLayout->addWidget(m_commandBarDivider);
    // A copy, which the lambda below keeps: a builder registered later changes windows built after
    // that, not this one. Without a builder PaneRow gets an empty function.
    SidebarBuilder sidebar = registeredSidebar();
    m_paneRow = new PaneRow(tabs, theme, settings,
        sidebar ? PaneRow::SidebarBuilder([this, sidebar](QWidget *parent) { return sidebar(*this, parent); })
                : PaneRow::SidebarBuilder(),
        m_column);
    // The restore notice takes a row of its own above the panes while it shows: floating, it lay
    // over both panes' navigation rows and took their clicks.
    m_restoreNoticeRow = new QWidget(m_column);
    // The margins belong to the row, not to the notice, so refreshRestoreNotice hides the whole
    // row and the gap goes with it.
    auto *noticeRow = new QVBoxLayout(m_restoreNoticeRow);
    noticeRow->setContentsMargins(16, 10, 16, 0);
    m_restoreNotice = new RestoreNotice(recovery, theme, m_restoreNoticeRow);
    noticeRow->addWidget(m_restoreNotice);
    m_columnLayout->addWidget(m_restoreNoticeRow);
    // The stretch of 1 gives the panes the height that the bars, dividers and notice leave over.
    m_columnLayout->addWidget(m_paneRow, 1);
    m_statusBarDivider = new DividerLine(Qt::Horizontal, 0.45, theme, m_column);
    m_columnLayout->addWidget(m_statusBarDivider);
    m_statusBar = new OperationStatusBar(progress, m_column);
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setBackgroundRole(QPalette::Window);
    m_columnLayout->addWidget(m_statusBar);
    m_toast = new OperationCompletionToast(this);
    // The toast lies over the panes' status bars for its 10 s and has no control of its own:
    // clicks go through to what is under it.
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Background and toast are siblings of the column, outside its layout, so the stacking order
    // is set here: background at the back, toast in front.
    m_background->lower();
    m_toast->raise();

    // Qt calls the slots of one signal in the order they were connected. The status bar goes first
    // because the toast's height above the bottom depends on whether that bar shows.
    connect(&m_progress, &ProgressCenter::changed, this, &ContentView::refreshStatusBar);
    connect(&m_progress, &ProgressCenter::changed, this, &ContentView::refreshToast);
    connect(m_restoreNotice, &RestoreNotice::shouldShowChanged, this, &ContentView::refreshRestoreNotice);
    // The models may already hold an operation, a notice or a message when the window is built,
    // and no signal would tell of it; these calls take over the present state.
    refreshStatusBar();
    refreshRestoreNotice();
    refreshToast();

    connect(&m_tabs, &TabsModel::selectedIDChanged, this, &ContentView::refreshCommandBar);
    connect(&m_tabs, &TabsModel::tabsChanged, this, &ContentView::refreshCommandBar);
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::CommandBarVisible)
            refreshCommandBar();
    });
    refreshCommandBar();

    // One sheet or alert on screen at a time: a sheet waits for an alert, an alert for a sheet.
    m_sheets = new WindowSheets(*this, [this] { return !m_alerts || !m_alerts->current(); });
    m_sheets->setPresenter(
        WindowSheet::connect, [this](ContentView &, QWidget *parent) { return makeConnectSheet(parent); });
    m_sheets->setPresenter(WindowSheet::operationCenter, [this](ContentView &, QWidget *parent) -> QDialog * {
        return new OperationCenterView(m_progress, FileOperationQueue::shared(), parent);
    });
    m_sheets->setPresenter(
        WindowSheet::commandPalette, [this](ContentView &, QWidget *parent) { return makeCommandPalette(parent); });
    connect(m_sheets, &WindowSheets::shownChanged, this, &ContentView::sheetShownChanged);

    m_alerts = new WindowAlerts(*this, language, recovery.operations());
    // The two connections pass the turn on: when the presented sheet changes the alerts look
    // again, and when the current alert changes the next waiting sheet gets its chance. Without
    // either one, something that waited could stay waiting.
    connect(m_sheets, &WindowSheets::presentedChanged, m_alerts, &WindowAlerts::refresh);
    connect(m_alerts, &WindowAlerts::currentChanged, m_sheets, &WindowSheets::presentNext);
    // Child widgets without a locale of their own inherit this one. It is set before the
    // connection, so only a later change of language raises the relaunch prompt.
    setLocale(m_language.locale());
    connect(&m_language, &LanguageManager::languageChanged, this, [this] {
        setLocale(m_language.locale());
        setShowRelaunchPrompt(true);
    });
}

ContentView::~ContentView() = default;

void ContentView::setSidebarBuilder(SidebarBuilder builder)
{
    registeredSidebar() = std::move(builder);
}

bool ContentView::commandBarShown() const
{
    // isVisibleTo asks whether the bar would show if this window did, so the answer also holds
    // before the window is first shown. No bar yet gives false.
    return m_commandBar && m_commandBar->isVisibleTo(this);
}

void ContentView::refreshCommandBar()
{
    // Keyed by the selected tab: another tab gets a command bar of its own.
    ExplorerTab *selected = m_tabs.selectedTab();
    // Only the addresses are compared. Taking away the parent removes the old bar from the
    // column's layout at once, so index 1 is right for its successor, while the deletion waits for
    // the event loop: this method may be running inside a signal of that very bar.
    if (m_commandBar && &m_commandBar->tab() != selected) {
        m_commandBar->hide();
        m_commandBar->setParent(nullptr);
        m_commandBar->deleteLater();
        m_commandBar = nullptr;
    }
    if (!m_commandBar) {
        // The selected tab is dereferenced unchecked, so the model must have one whenever this
        // runs.
        m_commandBar = new SharedCommandBar(*selected, m_column);
        // Index 0 is the tab strip; inserting at 1 pushes the divider to 2, and the bar lies
        // between them.
        m_columnLayout->insertWidget(1, m_commandBar);
        connect(m_commandBar, &SharedCommandBar::contentChanged, this, &ContentView::refreshCommandBar);
    }
    // The setting alone is not enough: a bar without content is hidden too, and the divider
    // follows it so that no stray line remains.
    const bool shown = m_settings.commandBarVisible() && m_commandBar->hasContent();
    m_commandBar->setVisible(shown);
    m_commandBarDivider->setVisible(shown);
}

bool ContentView::statusBarShown() const
{
    return m_statusBar->isVisibleTo(this);
}

void ContentView::refreshStatusBar()
{
    // An operation runs, or its result is still offered.
    // Progress changes per item: only a change of the bar's presence moves the layers.
    const bool shown = m_progress.isVisible();
    // Both sides differ exactly when nothing has to change: a bar that is not hidden (false) and
    // should show (true), or one that is hidden (true) and should not (false).
    if (m_statusBar->isHidden() != shown)
        return;
    m_statusBar->setVisible(shown);
    m_statusBarDivider->setVisible(shown);
    layOutLayers();
}

void ContentView::refreshRestoreNotice()
{
    m_restoreNoticeRow->setVisible(m_restoreNotice->shouldShow());
    layOutLayers();
}

bool ContentView::completionToastShown() const
{
    return m_toast->isVisibleTo(this);
}

void ContentView::refreshToast()
{
    const std::optional<QString> &message = m_progress.completionMessage();
    // True when the toast appears, disappears or changes its text, which can change its height.
    // Hidden with a message gives true == true, so it moves; shown with the same message gives
    // false == true and equal texts, so it stays.
    const bool moved = m_toast->isHidden() == message.has_value() || (message && *message != m_toast->message());
    if (message) {
        // The finished operation's own failures: another one may still be running.
        const std::optional<QUuid> finished = m_progress.completionActivityID();
        // The activity may be unknown or no longer listed; the centre's overall failure count
        // stands in for it then.
        const std::optional<FileOperationActivity> activity = finished ? m_progress.activity(*finished) : std::nullopt;
        m_toast->setMessage(*message, activity ? activity->failedCount : m_progress.failedCount());
    }
    m_toast->setVisible(message.has_value());
    if (moved)
        layOutLayers();
}

void ContentView::layOutLayers()
{
    m_background->setGeometry(rect());
    m_column->setGeometry(rect());
    // Applies the column's pending layout now, so a bar just shown or hidden has its place when
    // this returns and not on a later pass of the event loop.
    m_columnLayout->activate();
    // The toast is created after the status bar, so this test also keeps statusBarShown from being
    // asked before that bar exists.
    if (m_toast && !m_toast->isHidden()) {
        // Leaves at least 20 pixels free on either side: a window 300 wide gives a toast of at
        // most 260. Below 40 the width is held at 0 and does not go negative.
        const int toastWidth = qMin(OperationCompletionToast::maximumWidth, qMax(0, width() - 40));
        const int toastHeight = m_toast->heightForWidth(toastWidth) > 0 ? m_toast->heightForWidth(toastWidth)
                                                                        : m_toast->sizeHint().height();
        const int bottom = statusBarShown() ? 56 : 20;
        // In a window 800 high a toast of 60 starts at 800 - 56 - 60 = 684 while the status bar
        // shows, and at 720 without it.
        m_toast->setGeometry((width() - toastWidth) / 2, height() - bottom - toastHeight, toastWidth, toastHeight);
    }
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutLayers();
}

void ContentView::showEvent(QShowEvent *event)
{
    // Runs at every show, not just the first. The activation state is taken once, and event()
    // ignores activation until it is known, so the first activation is not mistaken for a return
    // to the window.
    QWidget::showEvent(event);
    layOutLayers();
    // The state at appearance is no change.
    if (!m_windowActive)
        m_windowActive = isActiveWindow();
    // A stored mode that names neither mode counts as shown, and is written back as such.
    if (!SidebarVisibilityModes::fromRawValue(m_settings.sidebarVisibilityModeRawValue()))
        m_settings.setValue(AppearanceSettings::Key::SidebarVisibilityMode,
            SidebarVisibilityModes::rawValue(SidebarVisibilityMode::Shown));
    // An operation interrupted by a crash is offered as soon as the window is up; the "File Access"
    // offer of other systems has no counterpart here.
    m_recovery.operations().refreshOperationRecoveryPrompt();
    m_alerts->refresh();
    reconnectAutomatically();
}

void ContentView::reconnectAutomatically()
{
    if (m_attemptedAutomaticSSHReconnect)
        return;
    // Set before the search, so a window without a profile to reconnect does not search again when
    // it is next shown, even if one has been marked since.
    m_attemptedAutomaticSSHReconnect = true;
    for (const SavedSSHConnection &profile : SavedSSHConnectionsStore::shared().profiles())
        if (profile.connectsAutomatically) {
            // Not user initiated: a missing password then ends in an alert and not in a connect
            // sheet nobody asked for. The return limits this to one server.
            connectSavedConnection(profile, false);
            return;
        }
}

void ContentView::connectSavedConnection(
    const SavedSSHConnection &profile, bool userInitiated, PaneViewModel *waitingPane)
{
    // A pane passed by the caller wins. Otherwise the active pane counts as waiting only if it
    // waits for this very server; if not, waitingPane stays null and the connection opens in a
    // pane.
    PaneViewModel *active = m_tabs.activePane();
    if (!waitingPane && active->disconnectedServer() == profile.sessionKey())
        waitingPane = active;
    // The keyring password (or the key file) signs in; a password that works stays saved.
    [](QPointer<ContentView> window, SFTPConnectionRequest request, QUuid id, bool user,
        QPointer<PaneViewModel> waiting) -> QCoro::Task<void> {
        // Decided now: the pane may be gone by the time the connection is up.
        const bool forWaitingPane = !waiting.isNull();
        // The lambda captures nothing and takes all it needs as parameters, because parameters are
        // copied into the coroutine's frame while captures would die with the temporary lambda.
        // The task starts at once, and dropping it does not cancel it.
        try {
            const QUrl location = co_await SFTPConnectionManager::shared().connect(std::move(request));
            // Anything may have happened during the wait. Once the window is gone the result is
            // dropped, and the profile is not marked as connected either.
            if (!window)
                co_return;
            SavedSSHConnectionsStore::shared().markConnected(id);
            if (!forWaitingPane)
                window->m_tabs.activePane()->navigate(location);
        } catch (const SFTPConnectionError &error) {
            if (!window)
                co_return;
            // A missing password is the one failure the user can mend in the sheet, so it is told
            // apart from the rest, and then by who asked for the connection.
            if (error.kind() != SFTPConnectionError::Kind::missingPassword) {
                window->setSSHConnectionError(SFTPConnectionManager::userFacingMessage(std::current_exception()));
            } else if (user) {
                // Remembered for the sheet's connected handler, which leaves the active pane where
                // it is if this pane still stands on that server.
                window->m_connectSheetPane = waiting;
                window->manageConnection(id);
            } else {
                window->setSSHConnectionError(
                    tr("Automatic reconnect needs a password saved in the system keyring. Open the saved connection "
                       "and connect once with Save Password enabled."));
            }
        } catch (...) {
            if (window)
                window->setSSHConnectionError(SFTPConnectionManager::userFacingMessage(std::current_exception()));
        }
    }(this, profile.connectionRequest(QString(), true, QString()), profile.id, userInitiated, waitingPane);
}

void ContentView::connectServerOf(PaneViewModel &pane)
{
    // Empty when the pane's address belongs to no server; there is nothing to connect then.
    const std::optional<QString> server = SFTPAddress::sessionKey(pane.currentURL());
    if (!server)
        return;
    // Profiles are matched by session key, not by folder, so a pane deep inside a server still
    // finds its profile; the first match is used.
    for (const SavedSSHConnection &profile : SavedSSHConnectionsStore::shared().profiles()) {
        if (profile.sessionKey() == *server) {
            connectSavedConnection(profile, true, &pane);
            return;
        }
    }
    // Connected once without a saved profile: the sheet asks for the rest, the folder in its address.
    m_connectSheetInitialProfileID.reset();
    m_connectSheetInitialAddress = pane.currentURL().toString();
    m_connectSheetPane = &pane;
    setShowConnectSheet(true);
}

bool ContentView::event(QEvent *event)
{
    // Window (de)activation reaches every visible widget of the window, also when it is a child.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // Only a real change counts, as the same state may be reported twice. The event is still
        // passed to QWidget below and is not consumed here.
        const bool active = event->type() == QEvent::WindowActivate;
        if (m_windowActive && *m_windowActive != active)
            windowActivationChanged(active);
    }
    return QWidget::event(event);
}

void ContentView::windowActivationChanged(bool active)
{
    // Stored first, so a repeated event that arrives during the calls below is seen as no change.
    m_windowActive = active;
    if (active)
        m_recovery.operations().refreshOperationRecoveryPrompt();
    else
        m_recovery.saveSessionNow();
}

void ContentView::selectFolder(const QUrl &url)
{
    goToPlace(*m_tabs.activePane(), url);
}

void ContentView::showThisPC()
{
    m_tabs.activePane()->showThisPC();
}

void ContentView::disconnectConnection(const QString &sessionKey)
{
    m_tabs.disconnectPanesForConnection(sessionKey);
}

void ContentView::manageConnection(const std::optional<QUuid> &profileID)
{
    m_connectSheetInitialProfileID = profileID;
    setShowConnectSheet(true);
}

void ContentView::connectToServer()
{
    // Clears what an earlier request may have left, so no profile, address or waiting pane of
    // another connect gets into the blank sheet.
    m_connectSheetInitialProfileID.reset();
    m_connectSheetInitialAddress.reset();
    m_connectSheetPane.clear();
    setShowConnectSheet(true);
}

ConnectServerSheet *ContentView::connectSheet() const
{
    // Null while the sheet is wanted but still waits its turn, since the presented sheet is asked
    // for and not the flag.
    return m_sheets->presentedSheet() == WindowSheet::connect
        ? qobject_cast<ConnectServerSheet *>(m_sheets->presented())
        : nullptr;
}

OperationCenterView *ContentView::operationCenter() const
{
    return m_sheets->presentedSheet() == WindowSheet::operationCenter
        ? qobject_cast<OperationCenterView *>(m_sheets->presented())
        : nullptr;
}

CommandPaletteView *ContentView::commandPalette() const
{
    return m_sheets->presentedSheet() == WindowSheet::commandPalette
        ? qobject_cast<CommandPaletteView *>(m_sheets->presented())
        : nullptr;
}

// The sheet hands over the location it connected to; the active pane opens it, unless a pane
// waited for that server: the panes that wait list their own folders then.
QDialog *ContentView::makeConnectSheet(QWidget *parent)
{
    // Both inputs are read once, when the dialog is built; callers have to set them before they
    // show the sheet.
    auto *sheet = new ConnectServerSheet(
        m_connectSheetInitialProfileID, m_connectSheetInitialAddress.value_or(QString()), parent);
    connect(sheet, &ConnectServerSheet::connected, this, [this](const QUrl &location) {
        const std::optional<QString> server = SFTPAddress::sessionKey(location);
        PaneViewModel *active = m_tabs.activePane();
        // The user may have picked another server in the sheet, or the pane may have moved on, so
        // its address is compared again now. The test of server comes first because two empty keys
        // would compare equal and a local pane would pass for a waiting one.
        const bool forWaitingPane = server
            && ((m_connectSheetPane && SFTPAddress::sessionKey(m_connectSheetPane->currentURL()) == server)
                || active->disconnectedServer() == server);
        if (!forWaitingPane)
            active->navigate(location);
        m_connectSheetInitialProfileID.reset();
        m_connectSheetInitialAddress.reset();
        m_connectSheetPane.clear();
    });
    connect(&sheet->model(), &ConnectServerSheetModel::passwordNotSaved, this,
        [this](const QString &message) { setSSHConnectionError(message); });
    return sheet;
}

QDialog *ContentView::makeCommandPalette(QWidget *parent)
{
    // Taken when the palette is built, together with the list of commands; it does not follow a
    // later change of the active pane.
    const bool isSFTP = m_tabs.activePane()->isRemoteLocation();
    // An SFTP tool is offered once its sheet exists.
    const auto toolExists = [this](CommandPaletteCommand::Kind kind) { return m_sheets->isAvailable(sheetOf(kind)); };
    return new CommandPaletteView(
        CommandPaletteView::commands(isSFTP, toolExists),
        [this](const CommandPaletteCommand &command) { runPaletteCommand(command); }, parent);
}

void ContentView::openOperationCenter()
{
    m_sheets->setShown(WindowSheet::operationCenter, true);
}

void ContentView::openCommandPalette()
{
    m_sheets->setShown(WindowSheet::commandPalette, true);
}

void ContentView::runPaletteCommand(const CommandPaletteCommand &command)
{
    m_sheets->setShown(WindowSheet::commandPalette, false);
    // The command is copied, as the palette that handed it over may be gone by then. With this
    // window as context the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, command] {
        if (command.kind != CommandPaletteCommand::Kind::shortcut) {
            m_sheets->setShown(sheetOf(command.kind), true);
            return;
        }
        // As its key would: on the active pane as it is now; an unavailable action does nothing.
        Commands::run(ShortcutActions::command(command.action), CommandContext { m_tabs, nullptr, &m_settings });
    });
}

void ContentView::setPendingNetworkAddress(const QString &address)
{
    m_pendingNetworkAddress = address;
}

void ContentView::sheetShownChanged(WindowSheet sheet)
{
    const bool shown = m_sheets->isShown(sheet);
    switch (sheet) {
    case WindowSheet::connect:
        // Whenever the sheet closes its inputs are forgotten.
        if (!shown) {
            // Also covers a sheet closed without connecting, whose inputs the connected handler
            // did not clear.
            m_connectSheetInitialProfileID.reset();
            m_connectSheetInitialAddress.reset();
            m_connectSheetPane.clear();
        }
        Q_EMIT showConnectSheetChanged();
        break;
    case WindowSheet::settings:
        Q_EMIT showSettingsChanged();
        break;
    case WindowSheet::networkBrowser:
        // The address chosen in the browser waits for the browser to close.
        if (!shown && m_pendingNetworkAddress) {
            // The address is taken out before the sheet opens, so closing the browser again later
            // without a choice does not bring it back. The profile is cleared so that the address
            // alone fills the sheet.
            const QString address = *std::exchange(m_pendingNetworkAddress, std::nullopt);
            m_connectSheetInitialProfileID.reset();
            m_connectSheetInitialAddress = address;
            setShowConnectSheet(true);
        }
        break;
    default:
        break;
    }
}

void ContentView::openSettings()
{
    setShowSettings(true);
}

void ContentView::setShowConnectSheet(bool show)
{
    m_sheets->setShown(WindowSheet::connect, show);
}

void ContentView::setShowRelaunchPrompt(bool show)
{
    if (m_showRelaunchPrompt == show)
        return;
    m_showRelaunchPrompt = show;
    Q_EMIT showRelaunchPromptChanged();
}

void ContentView::setSSHConnectionError(const std::optional<QString> &message)
{
    // The same text again gives no signal while it is still set; the message has to be reset to
    // empty before an identical failure is announced anew.
    if (m_sshConnectionError == message)
        return;
    m_sshConnectionError = message;
    Q_EMIT sshConnectionErrorChanged();
}

void ContentView::setShowSettings(bool show)
{
    m_sheets->setShown(WindowSheet::settings, show);
}

SharedCommandBar *ContentView::commandBar() const
{
    return m_commandBar;
}

#include "moc_ContentView.cpp"
