// Saves screenshots of a pane's menus and bars for scripts/screenshots:
//   pane_screenshots <output folder>
// A window with one pane on a folder of real files shows, each grabbed from the screen: the item
// context menu of a selected file, the command bar's Move menu (with favourite and recent folders),
// the icon grid with two tiles selected, the question before an application goes to the Trash, the
// icon grid of a folder of pictures with their thumbnails and a folder's cover (folder content
// previews on), and a pane on a server folder with its path bar and, while a download runs, its
// status bar. The server address is a closed loopback port: the pane shows the folder without
// reaching a server.
#include "app/AppearanceSettings.h"
#include "core/FavoritesStore.h"
#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "support/ScreenshotSupport.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/pane/bars/PaneNavigationRow.h"
#include "views/pane/bars/PaneStatusBar.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"
#include "views/pane/items/PaneListView.h"
#include "views/pane/previews/GridThumbnailLoader.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

using namespace ScreenshotSupport;

namespace {

// A landscape of `sky` over `ground` with a sun, as a photo stands in a folder.
void writePicture(const QString &path, QColor sky, QColor ground, QSize size = { 1200, 800 })
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky);
    gradient.setColorAt(0.62, sky.lighter(150));
    gradient.setColorAt(0.63, ground);
    gradient.setColorAt(1, ground.darker(160));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 102));
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.height() * 0.12, size.height() * 0.12);
    painter.end();
    if (!image.save(path))
        fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    PaneScene scene(argc, argv);
    const QString &out = scene.outputFolder();
    QTemporaryDir files;
    const QString projects = files.filePath(QStringLiteral("Projects"));
    for (const char *name : { "budget.csv", "notes.txt", "plan.md", "report.pdf", "summary.txt",
             "a rather long file name that wraps onto two lines.txt", "Editor.AppImage", "photo.jpg", "song.mp3" })
        writeFile(projects + QLatin1Char('/') + QLatin1String(name), "sample\n");
    QDir().mkpath(projects + QStringLiteral("/Assets"));
    QDir().mkpath(files.filePath(QStringLiteral("Archive")));
    QDir().mkpath(files.filePath(QStringLiteral("Clients")));
    FavoritesStore::shared().add(QUrl::fromLocalFile(files.filePath(QStringLiteral("Archive"))));
    FavoritesStore::shared().add(QUrl::fromLocalFile(QDir::homePath()));
    QCoro::waitFor(
        RecentLocationsStore::shared().recordVisit(QUrl::fromLocalFile(files.filePath(QStringLiteral("Clients")))));

    ExplorerTab &tab = scene.tab();
    tab.setDualPane(true);
    PaneViewModel &pane = *tab.leftPane();
    pane.navigate(QUrl::fromLocalFile(projects));
    waitFor([&] { return pane.items().size() == 10; }, QStringLiteral("the listing"));
    tab.rightPane()->navigate(QUrl::fromLocalFile(files.filePath(QStringLiteral("Archive"))));

    FilePaneView *view = &scene.show(QSize(900, 560));
    const QWidget &window = scene.window();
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

    // The question before an application goes to the Trash, from the command bar's Uninstall.
    for (const FileItem &item : pane.items()) {
        if (item.name == QLatin1String("Editor.AppImage"))
            pane.setSelection({ item.url() });
    }
    settle(200);
    view->commandBar()->uninstallButton()->click();
    settle(300);
    grab(window, globalRect(*view->dialogs()->appUninstallDialog()).united(globalRect(window)),
        out + QStringLiteral("/pane-uninstall.png"));
    view->dialogs()->appUninstallDialog()->reject();

    // A folder of pictures: each file shows its thumbnail, the subfolder its first picture as cover.
    const QString pictures = files.filePath(QStringLiteral("Pictures"));
    writePicture(pictures + QStringLiteral("/beach.jpg"), QColor(66, 165, 245), QColor(240, 210, 150));
    writePicture(pictures + QStringLiteral("/forest.jpg"), QColor(129, 199, 132), QColor(46, 125, 50));
    writePicture(pictures + QStringLiteral("/sunset.png"), QColor(255, 112, 67), QColor(94, 53, 177), { 800, 1200 });
    writePicture(pictures + QStringLiteral("/Holiday/harbour.jpg"), QColor(38, 198, 218), QColor(21, 101, 192));
    writePicture(pictures + QStringLiteral("/Holiday/lake.jpg"), QColor(0, 0, 0), QColor(0, 0, 0));
    writeFile(pictures + QStringLiteral("/logo.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120'><circle cx='60' cy='60' r='54' "
        "fill='#5849f4'/><path d='M30 64 l20 20 l40 -44' stroke='white' stroke-width='12' fill='none'/></svg>");
    writeFile(pictures + QStringLiteral("/notes.txt"), "sample\n");
    QDir().mkpath(pictures + QStringLiteral("/Empty"));
    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderContentPreviewsEnabled, true);
    pane.setSelection({});
    pane.navigate(QUrl::fromLocalFile(pictures));
    waitFor([&] { return pane.items().size() == 7; }, QStringLiteral("the pictures"));
    settle(300);
    waitFor([&] { return view->iconGrid()->thumbnails().runsInFlight() == 0; }, QStringLiteral("the thumbnails"));
    settle(300);
    grab(window, globalRect(window), out + QStringLiteral("/pane-icon-grid-thumbnails.png"));
    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderContentPreviewsEnabled, false);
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
