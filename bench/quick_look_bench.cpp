// Quick Look of a large picture: from `show(urls:)` until the preview window has painted the
// scaled picture. Between rounds a small text file is shown, so each round decodes anew. A timer
// on the GUI thread firing every millisecond measures the longest time the thread did not come
// back to its event loop during the rounds. Prints "<width>x<height> <stall ms> <round seconds>...",
// the size of the picture area first (what the reference scales to).
//
//   quick_look_bench PICTURE ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "StallMeter.h"
#include "pane/opening/QuickLookController.h"
#include "views/pane/previews/QuickLookWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int measure(const QStringList &arguments)
{
    const QUrl picture = QUrl::fromLocalFile(arguments[0]);
    const int rounds = roundCount(arguments[1]);
    QTemporaryDir dir;
    const QString spacer = dir.filePath(QStringLiteral("spacer.txt"));
    QFile file(spacer);
    if (!file.open(QIODevice::WriteOnly) || file.write("between rounds\n") < 0)
        return 1;
    file.close();

    QuickLookController controller;
    QuickLookWindow window(controller);
    controller.setPanelProvider([&] { return &window; });
    window.resize(900, 640);
    int painted = 0;
    QObject::connect(&window, &QuickLookWindow::previewPainted, [&] { ++painted; });
    const auto showAndWait = [&](const QUrl &url) {
        const int before = painted;
        controller.show({ url });
        return spinUntil([&] { return painted > before; });
    };
    if (!showAndWait(QUrl::fromLocalFile(spacer)))
        return 1;
    const QSize area = window.findChild<QStackedWidget *>()->size() * window.devicePixelRatio();

    StallMeter stalls;

    QStringList times;
    for (int round = 0; round < rounds; ++round) {
        if (!showAndWait(QUrl::fromLocalFile(spacer)))
            return 1;
        stalls.begin();
        QElapsedTimer timer;
        timer.start();
        if (!showAndWait(picture) || window.content().face != PreviewFace::image)
            return 1;
        times.append(QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3));
        stalls.end();
    }
    std::printf("%dx%d %lld %s\n", area.width(), area.height(), static_cast<long long>(stalls.longestMs()),
        qPrintable(times.join(QLatin1Char(' '))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "quick_look_bench PICTURE ROUNDS", measure);
}
