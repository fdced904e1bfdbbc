#include "views/window/ContentView.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "app/ThemeManager.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/DividerLine.h"
#include "views/window/PaneRow.h"
#include "views/window/PaneSlotView.h"
#include "views/window/SharedCommandBar.h"
#include "views/window/TabContentView.h"
#include "views/window/TabStripBar.h"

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
    : ContentView(TabsModel::shared(), ProgressCenter::shared(), RecoveryManager::shared(), BackgroundManager::shared(),
          ThemeManager::shared(), LanguageManager::shared(), AppearanceSettings::shared(), parent)
{
}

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
    , m_background(new CorvalentBackground(background, theme, settings, this))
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
    m_background->lower();

    connect(&m_tabs, &TabsModel::selectedIDChanged, this, &ContentView::refreshCommandBar);
    connect(&m_tabs, &TabsModel::tabsChanged, this, &ContentView::refreshCommandBar);
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::CommandBarVisible)
            refreshCommandBar();
    });
    refreshCommandBar();

    setLocale(m_language.locale());
    connect(&m_language, &LanguageManager::languageChanged, this, [this] {
        setLocale(m_language.locale());
        m_showRelaunchPrompt = true;
        Q_EMIT showRelaunchPromptChanged();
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

void ContentView::layOutLayers()
{
    m_background->setGeometry(rect());
    m_column->setGeometry(rect());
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
}

void ContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_windowActive && *m_windowActive != isActiveWindow())
        windowActivationChanged(isActiveWindow());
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
