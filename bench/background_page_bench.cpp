// The Background settings page on a folder of large photos: from building the page in a window
// already shown until every thumbnail of the folder shows its picture. Each round builds a new
// page, so every picture is decoded anew. The folder is chosen and listed before the rounds, its first picture already
// decoded as the window background. A timer on the GUI thread firing every millisecond measures
// the longest time the thread did not come back to its event loop during the rounds. Runs at a
// device pixel ratio of 2, so the thumbnails are 176 × 116 pixels. Settings go to a temporary
// home. Prints "<thumbnail count> <stall ms> <round seconds>...".
//
//   background_page_bench FOLDER ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "StallMeter.h"
#include "app/BackgroundManager.h"
#include "views/settings/BackgroundPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int measure(const QStringList &arguments)
{
    const QString &folder = arguments[0];
    const int rounds = roundCount(arguments[1]);

    BackgroundManager background;
    background.useFolder(folder);
    if (!spinUntil([&] { return !background.folderImages().isEmpty() && !background.selectedImage().isNull(); }))
        return 1;

    // The page opens inside a window that is already on screen, as in the settings window.
    QScrollArea host;
    host.setWidgetResizable(true);
    host.resize(700, 900);
    host.show();
    StallMeter stalls;

    QStringList times;
    qsizetype count = 0;
    // Round 0 only warms up what the main window has done long before anyone opens its settings
    // (fonts, symbols, the first layout of such a page); it is neither timed nor measured.
    for (int round = -1; round < rounds; ++round) {
        spinUntil([] { return true; });
        stalls.begin(round >= 0);
        QElapsedTimer timer;
        timer.start();
        auto *page = new BackgroundPage(background);
        host.setWidget(page);
        const bool shown = spinUntil([&] {
            return page->thumbnailsComplete()
                && std::all_of(page->thumbnails().cbegin(), page->thumbnails().cend(),
                    [](BackgroundThumbnail *thumbnail) { return thumbnail->hasPicture(); });
        });
        if (!shown)
            return 1;
        if (round >= 0)
            times.append(QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3));
        stalls.end();
        count = page->thumbnails().size();
        // The page leaves outside the measured stretch: in the window another page replaces it.
        delete host.takeWidget();
    }
    std::printf("%lld %lld %s\n", static_cast<long long>(count), static_cast<long long>(stalls.longestMs()),
        qPrintable(times.join(QLatin1Char(' '))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QTemporaryDir home;
    for (const char *folder : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(folder, QFile::encodeName(home.path()));
    return runBench<QApplication>(argc, argv, 2, "background_page_bench FOLDER ROUNDS", measure);
}
