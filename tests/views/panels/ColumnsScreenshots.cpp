// Saves screenshots of a pane in the "Columns" mode for scripts/screenshots:
//   columns_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, puts the left pane of a one-pane tab on a folder
// of real files in the Columns mode and clicks three folders open, one column each
// (columns-<suffix>.png); then it rests the pointer on a folder row until the folder preview card
// lists its entries (columns-hover-<suffix>.png). The PNGs are grabbed from the screen.
#include "app/CorvalentMainWindow.h"
#include "pane/ColumnsBrowserModel.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "support/ScreenshotSupport.h"
#include "views/pane/items/ColumnListView.h"
#include "views/pane/items/ColumnsBrowser.h"
#include "views/pane/previews/FolderHoverPreviewCard.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>

using namespace ScreenshotSupport;

namespace {

void write(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("sample\n") != 7)
        fail(QStringLiteral("cannot write ") + path);
}

// The centre of the row named `name` in the column at `level`, once the column lists it.
QPoint rowCentre(ColumnsBrowser &browser, int level, const QString &name)
{
    int row = -1;
    waitFor(
        [&] {
            ColumnListView *view = browser.columnView(level);
            if (!view)
                return false;
            for (int i = 0; i < view->items().size(); ++i) {
                if (view->items()[i].name == name)
                    row = i;
            }
            return row >= 0;
        },
        QStringLiteral("the row ") + name);
    return browser.columnView(level)->rowRect(row).center();
}

// A click as the window system delivers it: the pointer moves there, then presses and releases.
void click(ColumnsBrowser &browser, int level, const QString &name)
{
    const QPoint at = rowCentre(browser, level, name);
    QWidget *viewport = browser.columnView(level)->viewport();
    const QPoint global = viewport->mapToGlobal(at);
    QCursor::setPos(global);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(viewport, &press);
    QCoreApplication::sendEvent(viewport, &release);
}

void grabScreen(const QWidget &window, const QRect &area, const QString &path)
{
    const QPixmap shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(path))
        fail(QStringLiteral("cannot save ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 720));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow &window = running.window();

    QTemporaryDir files;
    const QString projects = files.filePath(QStringLiteral("Projects"));
    for (const char *path : { "Website/assets/logo.svg", "Website/assets/hero.jpg", "Website/assets/fonts/Inter.woff2",
             "Website/assets/icons/menu.svg", "Website/index.html", "Website/styles.css", "Reports 9/summary.pdf",
             "Reports 10/summary.pdf", "Archive/2023.zip", "budget.csv", "notes.txt", "plan.md" })
        write(projects + QLatin1Char('/') + QLatin1String(path));
    for (int i = 1; i <= 12; ++i)
        write(projects + QStringLiteral("/Website/assets/photos/photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));

    ExplorerTab &tab = *TabsModel::shared().selectedTab();
    tab.setDualPane(false);
    PaneViewModel &pane = *tab.leftPane();
    pane.navigate(QUrl::fromLocalFile(projects));
    pane.setViewMode(ViewMode::columns);
    waitFor([&] { return window.findChild<ColumnsBrowser *>() != nullptr; }, QStringLiteral("the columns browser"));
    ColumnsBrowser &browser = *window.findChild<ColumnsBrowser *>();
    waitFor([&] { return browser.isVisible(); }, QStringLiteral("the columns browser shown"));

    click(browser, 0, QStringLiteral("Website"));
    click(browser, 1, QStringLiteral("assets"));
    click(browser, 2, QStringLiteral("fonts"));
    rowCentre(browser, 3, QStringLiteral("Inter.woff2"));
    settle();
    grabScreen(window, window.frameGeometry(), out + QStringLiteral("/columns-") + suffix + QStringLiteral(".png"));

    // The pointer comes to rest on the "photos" row of the third column.
    QWidget *viewport = browser.columnView(2)->viewport();
    const QPoint photos = rowCentre(browser, 2, QStringLiteral("photos"));
    QCursor::setPos(viewport->mapToGlobal(photos));
    QMouseEvent move(QEvent::MouseMove, QPointF(photos), QPointF(viewport->mapToGlobal(photos)), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(viewport, &move);
    FolderHoverPreviewCard &card = browser.hoverCard();
    waitFor([&] { return card.isVisible() && card.lines().contains(QStringLiteral("More items…")); },
        QStringLiteral("the folder preview card"));
    settle();
    grabScreen(window, window.frameGeometry().united(card.frameGeometry()),
        out + QStringLiteral("/columns-hover-") + suffix + QStringLiteral(".png"));
    return 0;
}
