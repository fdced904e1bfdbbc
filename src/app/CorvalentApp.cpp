#include "app/CorvalentApp.h"

#include "BuildInfo.h"
#include "app/AppCommands.h"
#include "app/ColorPalette.h"
#include "app/CorvalentAppDelegate.h"
#include "app/CorvalentMainWindow.h"
#include "app/CorvalentMenuBarMenu.h"
#include "app/LanguageManager.h"
#include "app/MainWindowRegistry.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "app/VolumeMonitorStart.h"
#include "connections/ConnectServerSheet.h"
#include "connections/SFTPRemoteTerminalSheet.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/TabsModel.h"
#include "platform/StartupId.h"
#include "settings/AutoUpdateManager.h"
#include "sftp_tools/SFTPFolderSyncSheet.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "utilities/NetworkBrowserView.h"
#include "utilities/PHPPasswordHashView.h"
#include "utilities/ProcessViewerView.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/previews/QuickLookWindow.h"
#include "views/settings/ProfessionalSettingsView.h"
#include "views/settings/UpdateNotices.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/OperationCenterView.h"
#include "views/window/SidebarView.h"
#include "views/window/TextEditorUndo.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>

namespace {

// A window opening on another view than the list or the icon grid has its volumes this long after
// its pane shows its first rows.
constexpr std::chrono::seconds volumeMonitorFallback { 2 };

} // namespace

CorvalentApp::CorvalentApp(QApplication &application)
    : QObject(&application)
    , m_application(application)
{
    CorvalentAppDelegate::shared().attach();
    ThemeManager::shared().applyAppearance();
    LanguageManager::shared().applyLanguage();
    LanguageManager::installInterfaceTranslator(application);
    AutoUpdateManager::shared();
    TextEditorUndo::install(UndoCenter::shared());
    FilePaneView::registerWithWindow();
    SidebarView::registerWithWindow();
    ProfessionalSettingsView::registerWithWindow();
    SFTPUploadSheet::registerWithWindow();
    SFTPFolderSyncSheet::registerWithWindow();
    SFTPRemoteTerminalSheet::registerWithWindow();
    PHPPasswordHashView::registerWithWindow();
    QuickLookWindow::registerWithController();
    // The toolbar's tools, in their order on the toolbar: the palette, the operation centre, the
    // process viewer, connect to server, network locations.
    CommandPaletteView::registerToolbarButton();
    OperationCenterView::registerToolbarButton();
    ProcessViewerView::registerWithWindow();
    ConnectServerSheet::registerToolbarButton();
    NetworkBrowserView::registerWithWindow();
    AppCommands::install();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/corvalent.svg")));
    // The installed desktop entry's name: window managers and compositors group the windows under
    // it and take its icon and name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildInfo::applicationId));
    StartupId::followUserInput();
}

void CorvalentApp::buildScenes()
{
    RecoveryManager::shared();
    // The tabs restore the last session and from now on give the recovery manager its snapshot.
    TabsModel::shared();
    openMainWindow();
    startVolumeMonitorAfterFirstListing(TabsModel::shared().activePane(), volumeMonitorFallback, this);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // With a tray the application outlives its windows; the tray's items open a new one.
        QApplication::setQuitOnLastWindowClosed(false);
        m_trayMenu = new CorvalentMenuBarMenu([this] { openMainWindow(); }, TabsModel::shared());
        m_tray = new QSystemTrayIcon(Symbols::icon(QStringLiteral("folder.fill"), ColorPalette::indigo, 22), this);
        m_tray->setToolTip(tr("Corvalent"));
        m_tray->setContextMenu(m_trayMenu);
        m_tray->show();
    } else {
        QApplication::setQuitOnLastWindowClosed(true);
    }
    new UpdateNotices(
        AutoUpdateManager::shared(), m_tray, [] { return MainWindowRegistry::shared().registeredWindow(); }, this);
}

void CorvalentApp::showMainWindow()
{
    if (!MainWindowRegistry::shared().raise())
        openMainWindow();
}

void CorvalentApp::openMainWindow()
{
    auto *window = new CorvalentMainWindow;
    window->show();
}

#include "moc_CorvalentApp.cpp"
