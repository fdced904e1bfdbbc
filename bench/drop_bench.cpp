// Files dropped on a pane from another folder of the same file system, timed from the drop until
// the pane lists them all: the drop as another file manager sends it (text/uri-list) onto the
// list's empty area, the safety question for a large move answered at once as a user would, the
// move itself and the relisting. Prints "<items> <seconds>".
//
//   drop_bench SOURCE DESTINATION
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "core/FileTagStore.h"
#include "core/RecoveryManager.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/PaneListView.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>

#include <cstdio>

namespace {

int measure(const QStringList &arguments)
{
    const QString &source = arguments[0];
    const QString &destination = arguments[1];
    QByteArray uriList;
    const QStringList names = QDir(source).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        uriList += QUrl::fromLocalFile(source + QLatin1Char('/') + name).toEncoded() + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);

    // The application sets up its recovery service as it starts, long before any drop.
    RecoveryManager::shared();
    FileTagStore tags;
    PaneSessionSnapshot start;
    start.path = destination;
    PaneViewModel pane(start);
    PaneListView view(pane, tags);
    view.resize(900, 700);
    view.show();
    if (!spinUntil([&] { return pane.contentsRevision() > 0; }))
        return 1;
    QObject::connect(&pane, &PaneViewModel::operationSafetyPromptChanged, &pane, [&pane] {
        if (pane.operationSafetyPrompt())
            pane.confirmOperationSafetyPrompt();
    });

    QElapsedTimer timer;
    timer.start();
    const QPoint emptyArea(20, view.viewport()->height() - 5);
    QDragEnterEvent enter(emptyArea, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDropEvent drop(QPointF(emptyArea), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    if (!spinUntil([&] { return view.model()->rowCount() == names.size(); }, 30 * 60 * 1000))
        return 1;
    std::printf("%lld %.3f\n", static_cast<long long>(names.size()), timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "drop_bench SOURCE DESTINATION", measure);
}
