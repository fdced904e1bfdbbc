// Saves screenshots of a pane's menus and bars for scripts/screenshots:
//   pane_screenshots <output folder>
// A window with one pane on a folder of real files shows, each grabbed from the screen: the item
// context menu of a selected file, the command bar's Move menu (with favourite and recent folders),
// the icon grid with two tiles selected, and a pane on a server folder with its path bar and, while a download runs,
// its status bar. The server address is a closed loopback port: the pane shows the folder without reaching a server.
#include "core/ExplorerTab.h"
#include "core/FavoritesStore.h"
#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "support/ScreenshotSupport.h"
#include "views/pane/CommandButton.h"
#include "views/pane/FileListModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneCommandBar.h"
#include "views/pane/PaneListView.h"
#include "views/pane/PaneNavigationRow.h"
#include "views/pane/PaneStatusBar.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace ScreenshotSupport;

namespace {

QRect globalRect(const QWidget &widget)
{
    return QRect(widget.mapToGlobal(QPoint()), widget.size());
}

void write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: pane_screenshots <output folder>"));
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir files;
    const QString projects = files.filePath(QStringLiteral("Projects"));
    for (const char *name : { "budget.csv", "notes.txt", "plan.md", "report.pdf", "summary.txt",
             "a rather long file name that wraps onto two lines.txt", "Editor.AppImage", "photo.jpg", "song.mp3" })
        write(projects + QLatin1Char('/') + QLatin1String(name), "sample\n");
    QDir().mkpath(projects + QStringLiteral("/Assets"));
    QDir().mkpath(files.filePath(QStringLiteral("Archive")));
    QDir().mkpath(files.filePath(QStringLiteral("Clients")));
    FavoritesStore::shared().add(QUrl::fromLocalFile(files.filePath(QStringLiteral("Archive"))));
    FavoritesStore::shared().add(QUrl::fromLocalFile(QDir::homePath()));
    QCoro::waitFor(
        RecentLocationsStore::shared().recordVisit(QUrl::fromLocalFile(files.filePath(QStringLiteral("Clients")))));

    QTemporaryDir appFolder;
    RecoveryManager recovery(appFolder.path());
    RecentLocationsStore recents;
    UndoCenter undo;
    TabsModel tabs(recovery, recents, undo, [](const QString &) {});
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    PaneViewModel &pane = *tab.leftPane();
    pane.navigate(QUrl::fromLocalFile(projects));
    waitFor([&] { return pane.items().size() == 10; }, QStringLiteral("the listing"));
    tab.rightPane()->navigate(QUrl::fromLocalFile(files.filePath(QStringLiteral("Archive"))));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvalent pane"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new FilePaneView(pane, true, true, false, false, {}, &window, &tabs);
    layout->addWidget(view);
    window.resize(900, 560);
    window.move(40, 40);
    window.show();
    settle();

    // The item context menu of a selected file.
    const FileListModel &model = view->listView()->listModel();
    int row = 0;
    while (row < model.rowCount() && model.item(row).name != QLatin1String("notes.txt"))
        ++row;
    pane.setSelection({ model.item(row).url() });
    settle(200);
    QMenu *menu = view->showItemMenu(view->listView()->visualRect(model.index(row, 0)).center());
    settle();
    grab(window, globalRect(window).united(menu->geometry()), out + QStringLiteral("/pane-item-menu.png"));
    menu->close();

    // The Move menu under its button.
    CommandButton *move = view->commandBar()->moveButton();
    QMenu *moveMenu = move->menu();
    moveMenu->popup(move->mapToGlobal(QPoint(0, move->height())));
    settle();
    grab(window, globalRect(window).united(moveMenu->geometry()), out + QStringLiteral("/pane-move-menu.png"));
    moveMenu->close();
    settle(200);

    // The icon grid with two tiles selected.
    pane.setViewMode(ViewMode::icons);
    QSet<QUrl> two;
    for (const FileItem &item : pane.items()) {
        if (item.name == QLatin1String("notes.txt") || item.name == QLatin1String("plan.md"))
            two.insert(item.url());
    }
    pane.setSelection(two);
    settle(300);
    grab(window, globalRect(window), out + QStringLiteral("/pane-icon-grid.png"));

    pane.setViewMode(ViewMode::list);
    settle(200);

    // A pane on a server folder: the path bar, and the status bar while a download runs.
    pane.navigate(QUrl(QStringLiteral("sftp://deploy@127.0.0.1:1/var/www/site")));
    const ProgressHandle download = ProgressCenter::shared().begin(QStringLiteral("Download 8 items"), 8, std::nullopt);
    ProgressCenter::shared().update(download, 3, 8, QStringLiteral("photo-0042.jpg"));
    settle();
    for (QWidget *alert : QApplication::topLevelWidgets()) {
        if (alert != &window && alert->isVisible())
            alert->hide(); // the failed listing's alert would cover the bars
    }
    settle(300);
    grab(window, globalRect(*view->navigationRow()), out + QStringLiteral("/pane-path-bar-sftp.png"));
    grab(window, globalRect(*view->statusBar()), out + QStringLiteral("/pane-status-transfer.png"));
    ProgressCenter::shared().finish(download, QStringLiteral("Downloaded"), 8, 0);
    return 0;
}
