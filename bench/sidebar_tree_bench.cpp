// Unfolding a favourite folder in the sidebar, timed from the click on its row (before the row has
// listed its subfolders) until the list has painted the first subfolder rows; meanwhile a 1 ms
// timer records the longest time the GUI thread went without serving it. Each round builds a new
// sidebar, so every round lists the folder afresh. Prints "<subfolders> <seconds>/<stall ms>...".
//
//   sidebar_tree_bench FOLDER ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "PaintCounter.h"
#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ThemeManager.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/FavoritesStore.h"
#include "core/RecentLocationsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "platform/Settings.h"
#include "views/window/SidebarListView.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

namespace {

void click(QWidget &viewport, const QPoint &point)
{
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, point, viewport.mapToGlobal(point), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &event);
    }
}

int measure(const QStringList &arguments)
{
    const QUrl folder = QUrl::fromLocalFile(arguments[0]);
    const int rounds = roundCount(arguments[1]);
    Settings::open().clear();
    FavoritesStore favorites;
    favorites.add(folder);
    RecentLocationsStore recents;
    SavedSSHConnectionsStore connections([](const QString &) {});
    SFTPConnectionActivity activity;
    ThemeManager theme;
    BackgroundManager background;
    AppearanceSettings settings;
    qsizetype subfolders = 0;
    QString results;
    for (int round = 0; round < rounds; ++round) {
        SidebarView sidebar({}, { favorites, recents, connections, activity, theme, background, settings });
        sidebar.resize(258, 800);
        sidebar.show();
        SidebarModel &model = sidebar.model();
        SidebarListView &list = sidebar.list();
        PaintCounter counter(*list.viewport());
        // Lays the lines out without returning to the event loop, where the row would start its
        // listing before the click.
        list.doItemsLayout();
        const int row = model.findFolder(SidebarModel::Section::Favorites, folder);
        if (row < 0 || model.line(row).node->listed)
            return 1;
        const int linesBefore = model.rowCount();

        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestStall = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestStall = qMax(longestStall, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticker.start();
        click(*list.viewport(), list.zoneRect(row, SidebarListView::Zone::Body).center());
        const auto subfoldersShown = [&] {
            const int at = model.findFolder(SidebarModel::Section::Favorites, folder);
            return at >= 0 && !model.line(at).node->children.empty() && model.rowCount() > linesBefore;
        };
        int paintsAtInsert = -1;
        if (!spinUntil([&] {
                if (paintsAtInsert < 0 && subfoldersShown())
                    paintsAtInsert = counter.paints;
                return paintsAtInsert >= 0 && counter.paints > paintsAtInsert;
            }))
            return 1;
        const qint64 elapsed = clock.nsecsElapsed();
        longestStall = qMax(longestStall, elapsed - lastTick);
        ticker.stop();
        subfolders = model.line(model.findFolder(SidebarModel::Section::Favorites, folder)).node->childURLs.size();
        results += QStringLiteral(" %1/%2")
                       .arg(double(elapsed) / 1e9, 0, 'f', 4)
                       .arg(double(longestStall) / 1e6, 0, 'f', 1);
    }
    std::printf("%lld%s\n", static_cast<long long>(subfolders), qPrintable(results));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "sidebar_tree_bench FOLDER ROUNDS", measure);
}
