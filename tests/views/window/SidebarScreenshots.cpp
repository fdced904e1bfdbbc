// Saves a screenshot of the main window with its sidebar for scripts/screenshots:
//   sidebar_screenshots <output folder> <name suffix>
// It starts the application shell as main() does (theme and language from the settings), adds a
// favourite folder and unfolds it, saves the test servers' password user as a profile and connects
// it (CORVALENT_TEST_FIXTURES; the row shows online), and puts the left pane of a two-pane tab on
// This PC and the right one on the server. The PNG is grabbed from the screen.
#include "app/CorvalentMainWindow.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/FavoritesStore.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/SFTPConnectionRequest.h"
#include "support/ScreenshotSupport.h"
#include "views/window/ContentView.h"
#include "views/window/PaneRow.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace ScreenshotSupport;

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1300, 820));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    ContentView &content = *window->content();
    auto *sidebar = qobject_cast<SidebarView *>(content.paneRow()->sidebar());
    if (!sidebar)
        fail(QStringLiteral("the window has no sidebar"));

    QTemporaryDir files;
    for (const char *folder : { "Projects/Website", "Projects/Reports 9", "Projects/Reports 10", "Projects/Archive" })
        QDir(files.path()).mkpath(QString::fromLatin1(folder));
    const QUrl projects = QUrl::fromLocalFile(files.filePath(QStringLiteral("Projects")));
    FavoritesStore::shared().add(projects);
    SidebarModel &model = sidebar->model();
    waitFor(
        [&] {
            const int row = model.findFolder(SidebarModel::Section::Favorites, projects);
            return row >= 0 && model.line(row).node->listed;
        },
        QStringLiteral("the favourite's subfolders"));
    model.toggleFolder(model.findFolder(SidebarModel::Section::Favorites, projects));

    ExplorerTab &tab = *TabsModel::shared().selectedTab();
    tab.setDualPane(true);
    tab.leftPane()->showThisPC();
    if (const std::optional<SFTPConnectionRequest> server = testServerRequest()) {
        const SavedSSHConnection profile
            = SavedSSHConnectionsStore::shared().upsert(std::nullopt, QStringLiteral("Build server"), server->host,
                server->port, server->username, server->initialPath, {}, false, false);
        const QUrl location
            = connectToServer(profile.connectionRequest(server->password.value_or(QString()), false, QString()));
        tab.rightPane()->navigate(location);
        waitFor([&] { return tab.rightPane()->isRemoteLocation(); }, QStringLiteral("the remote folder"));
    }
    settle(1500);
    grab(*window, out + QStringLiteral("/sidebar-") + suffix + QStringLiteral(".png"));
    return 0;
}
