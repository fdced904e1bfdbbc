#include "views/window/ContentView.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "app/ThemeManager.h"
#include "connections/ConnectServerSheet.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"
#include "platform/Compositor.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/DividerLine.h"
#include "views/window/OperationStatusBar.h"
#include "views/window/PaneRow.h"
#include "views/window/PaneSlotView.h"
#include "views/window/RestoreNotice.h"
#include "views/window/SharedCommandBar.h"
#include "views/window/TabContentView.h"
#include "views/window/TabStripBar.h"
#include "views/window/WindowAlerts.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

ContentView::SidebarBuilder &registeredSidebar()
{
    static ContentView::SidebarBuilder builder;
    return builder;
}

} // namespace

ContentView::ContentView(QWidget *parent)
    // Braces: the shared objects are created in this order (a parenthesised call leaves the order open).
    : ContentView { TabsModel::shared(), ProgressCenter::shared(), RecoveryManager::shared(), BackgroundManager::shared(),
          ThemeManager::shared(), LanguageManager::shared(), AppearanceSettings::shared(), parent }
{
}

ContentView::ContentView(TabsModel &tabs, ProgressCenter &progress, RecoveryManager &recovery,
    BackgroundManager &background, ThemeManager &theme, LanguageManager &language, AppearanceSettings &settings,
    QWidget *parent)
    : QWidget(parent)
    , m_tabs(tabs)
    , m_progress(progress)
    , m_recovery(recovery)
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
    SidebarBuilder sidebar = registeredSidebar();
    m_paneRow = new PaneRow(tabs, theme, settings,
        sidebar ? PaneRow::SidebarBuilder([this, sidebar](QWidget *parent) { return sidebar(*this, parent); })
                : PaneRow::SidebarBuilder(),
        m_column);
    m_columnLayout->addWidget(m_paneRow, 1);
    m_paneRow->installEventFilter(this);
    m_statusBarDivider = new DividerLine(Qt::Horizontal, 0.45, theme, m_column);
    m_columnLayout->addWidget(m_statusBarDivider);
    m_statusBar = new OperationStatusBar(progress, m_column);
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setBackgroundRole(QPalette::Window);
    m_columnLayout->addWidget(m_statusBar);
    m_restoreNotice = new RestoreNotice(recovery, theme, this);
    m_background->lower();
    m_restoreNotice->raise();

    connect(&m_progress, &ProgressCenter::changed, this, &ContentView::refreshStatusBar);
    connect(m_restoreNotice, &RestoreNotice::shouldShowChanged, this, &ContentView::refreshRestoreNotice);
    refreshStatusBar();
    refreshRestoreNotice();

    connect(&m_tabs, &TabsModel::selectedIDChanged, this, &ContentView::refreshCommandBar);
    connect(&m_tabs, &TabsModel::tabsChanged, this, &ContentView::refreshCommandBar);
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::CommandBarVisible)
            refreshCommandBar();
    });
    refreshCommandBar();

    connect(this, &ContentView::showConnectSheetChanged, this, &ContentView::presentConnectSheet);

    m_alerts = new WindowAlerts(*this, language, recovery.operations());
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
    return m_commandBar && m_commandBar->isVisibleTo(this);
}

void ContentView::refreshCommandBar()
{
    // Keyed by the selected tab: another tab gets a command bar of its own.
    ExplorerTab *selected = m_tabs.selectedTab();
    if (m_commandBar && &m_commandBar->tab() != selected) {
        m_commandBar->hide();
        m_commandBar->setParent(nullptr);
        m_commandBar->deleteLater();
        m_commandBar = nullptr;
    }
    if (!m_commandBar) {
        m_commandBar = new SharedCommandBar(*selected, m_column);
        m_columnLayout->insertWidget(1, m_commandBar);
        connect(m_commandBar, &SharedCommandBar::contentChanged, this, &ContentView::refreshCommandBar);
    }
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
    const bool shown = m_progress.isVisible();
    m_statusBar->setVisible(shown);
    m_statusBarDivider->setVisible(shown);
}

void ContentView::refreshRestoreNotice()
{
    m_restoreNotice->setVisible(m_restoreNotice->shouldShow());
    layOutLayers();
}

void ContentView::layOutLayers()
{
    m_background->setGeometry(rect());
    m_column->setGeometry(rect());
    m_columnLayout->activate();
    // Floats over the top of the panes, 10 points down and 16 from each side, leaving the tab
    // strip and the command bar free to use.
    const int top = m_paneRow->mapTo(this, QPoint(0, 0)).y() + 10;
    const int noticeWidth = qMax(0, width() - 32);
    const int noticeHeight = m_restoreNotice->heightForWidth(noticeWidth);
    m_restoreNotice->setGeometry(
        16, top, noticeWidth, noticeHeight > 0 ? noticeHeight : m_restoreNotice->sizeHint().height());
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_paneRow && m_restoreNotice && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        layOutLayers();
    return QWidget::eventFilter(watched, event);
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutLayers();
}

void ContentView::showEvent(QShowEvent *event)
{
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
}

bool ContentView::event(QEvent *event)
{
    // Window (de)activation reaches every visible widget of the window, also when it is a child.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        const bool active = event->type() == QEvent::WindowActivate;
        if (m_windowActive && *m_windowActive != active)
            windowActivationChanged(active);
    }
    return QWidget::event(event);
}

void ContentView::windowActivationChanged(bool active)
{
    m_windowActive = active;
    if (active)
        m_recovery.operations().refreshOperationRecoveryPrompt();
    else
        m_recovery.saveSessionNow();
}

void ContentView::selectFolder(const QUrl &url)
{
    m_tabs.activePane()->navigate(url);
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
    m_connectSheetInitialProfileID.reset();
    m_connectSheetInitialAddress.reset();
    setShowConnectSheet(true);
}

ConnectServerSheet *ContentView::connectSheet() const
{
    return m_connectSheet;
}

// The sheet hands over the location it connected to; the active pane opens it.
void ContentView::presentConnectSheet()
{
    if (!m_showConnectSheet || m_connectSheet)
        return;
    m_connectSheet = ConnectServerSheet::present(
        window(), m_connectSheetInitialProfileID, m_connectSheetInitialAddress.value_or(QString()),
        [this](const QUrl &location) {
            m_tabs.activePane()->navigate(location);
            m_connectSheetInitialProfileID.reset();
            m_connectSheetInitialAddress.reset();
        },
        [this] {
            m_connectSheet.clear(); // it deletes itself later
            setShowConnectSheet(false);
        });
    connect(&m_connectSheet->model(), &ConnectServerSheetModel::passwordNotSaved, this,
        [this](const QString &message) { setSSHConnectionError(message); });
}

void ContentView::openSettings()
{
    setShowSettings(true);
}

void ContentView::setShowConnectSheet(bool show)
{
    if (m_showConnectSheet == show)
        return;
    m_showConnectSheet = show;
    // Whenever the sheet closes its inputs are forgotten.
    if (!show) {
        m_connectSheetInitialProfileID.reset();
        m_connectSheetInitialAddress.reset();
    }
    Q_EMIT showConnectSheetChanged();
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
    if (m_sshConnectionError == message)
        return;
    m_sshConnectionError = message;
    Q_EMIT sshConnectionErrorChanged();
}

void ContentView::setShowSettings(bool show)
{
    if (m_showSettings == show)
        return;
    m_showSettings = show;
    Q_EMIT showSettingsChanged();
}

SharedCommandBar *ContentView::commandBar() const
{
    return m_commandBar;
}

#include "moc_ContentView.cpp"
