// Saves a screenshot of the main window with its sidebar for scripts/screenshots:
//   sidebar_screenshots <output folder> <name suffix>
// It starts the application shell as main() does (theme and language from the settings), adds a
// favourite folder and unfolds it, saves the test servers' password user as a profile and connects
// it (CORVALENT_TEST_FIXTURES; the row shows online), and puts the left pane of a two-pane tab on
// This PC and the right one on the server. The PNG is grabbed from the screen.
#include "app/CorvalentMainWindow.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/ExplorerTab.h"
#include "core/FavoritesStore.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"
#include "remote/SFTPConnectionManager.h"
#include "support/ScreenshotSupport.h"
#include "views/window/ContentView.h"
#include "views/window/PaneRow.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>

#include <QCoroTask>

using namespace ScreenshotSupport;

namespace {

std::optional<QJsonObject> serverFixtures()
{
    QFile file(qEnvironmentVariable("CORVALENT_TEST_FIXTURES"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("sftp")).toObject();
}

} // namespace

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
    if (const std::optional<QJsonObject> sftp = serverFixtures()) {
        const SavedSSHConnection profile = SavedSSHConnectionsStore::shared().upsert(std::nullopt,
            QStringLiteral("Build server"), sftp->value(QStringLiteral("host")).toString(),
            sftp->value(QStringLiteral("port")).toInt(), sftp->value(QStringLiteral("passwordUser")).toString(),
            sftp->value(QStringLiteral("passwordUserHome")).toString(), {}, false, false);
        SFTPConnectionManager &manager = SFTPConnectionManager::shared();
        QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &manager,
            [&manager](const HostKeyTrustPrompt &prompt) { manager.answerHostKeyPrompt(prompt.id, true); });
        SFTPConnectionRequest request
            = profile.connectionRequest(sftp->value(QStringLiteral("password")).toString(), false, QString());
        std::optional<QUrl> location;
        QString failure;
        [](SFTPConnectionManager &m, SFTPConnectionRequest r, std::optional<QUrl> &opened,
            QString &error) -> QCoro::Task<> {
            try {
                opened = co_await m.connect(r);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }(manager, request, location, failure);
        waitFor([&] { return location || !failure.isEmpty(); }, QStringLiteral("the server"));
        if (!location)
            fail(QStringLiteral("cannot connect: ") + failure);
        tab.rightPane()->navigate(*location);
        waitFor([&] { return tab.rightPane()->isRemoteLocation(); }, QStringLiteral("the remote folder"));
    }
    settle(1500);
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = out + QStringLiteral("/sidebar-") + suffix + QStringLiteral(".png");
    if (shot.isNull() || !shot.save(path))
        fail(QStringLiteral("cannot save ") + path);
    return 0;
}
