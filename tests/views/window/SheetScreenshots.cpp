// Saves screenshots of the window's sheets from the running application, for scripts/screenshots:
//   sheet_screenshots <output folder> <name suffix>
// It starts the application shell as main() does (theme and language from the settings), then:
// the operation centre over a failed and a completed copy (real jobs on real files) and a running
// transfer with another waiting behind it in the queue; the completion toast; and, when the test
// servers' fixtures are given (CORVALENT_TEST_FIXTURES), the command palette with the query "sftp"
// over a pane on the loopback server. Each PNG is grabbed from the screen, sheet over window.
#include "app/CorvalentMainWindow.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/SFTPConnectionManager.h"
#include "support/ScreenshotSupport.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/ContentView.h"
#include "views/window/OperationCenterView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ScreenshotSupport;

namespace {

bool copy(PaneViewModel &pane, const QList<QUrl> &items, const QString &destination)
{
    std::optional<bool> result;
    pane.enqueueLocalTransfer(items, QUrl::fromLocalFile(destination), false, FileConflictPolicy::keepBoth,
        [&result](bool success) { result = success; });
    waitFor([&] { return result.has_value(); }, QStringLiteral("a copy"));
    return *result;
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    ContentView &content = *window->content();
    PaneViewModel &pane = *TabsModel::shared().activePane();

    QTemporaryDir files;
    QDir(files.path()).mkpath(QStringLiteral("Projects"));
    QDir(files.path()).mkpath(QStringLiteral("Backup"));
    QStringList reports;
    for (int i = 1; i <= 3; ++i) {
        const QString path = files.filePath(QStringLiteral("Projects/report-%1.txt").arg(i));
        QFile report(path);
        if (!report.open(QIODevice::WriteOnly) || report.write("report\n") < 0)
            fail(QStringLiteral("cannot write ") + path);
        reports << path;
    }
    // A copy whose second item has gone meanwhile fails in part; then a clean one.
    copy(pane,
        { QUrl::fromLocalFile(reports[0]), QUrl::fromLocalFile(files.filePath(QStringLiteral("Projects/gone.txt"))) },
        files.filePath(QStringLiteral("Backup")));
    pane.setErrorMessage(std::nullopt); // the pane's own alert is not one of these pictures
    copy(pane, { QUrl::fromLocalFile(reports[1]), QUrl::fromLocalFile(reports[2]) },
        files.filePath(QStringLiteral("Backup")));

    // A transfer in progress (reported as a job reports, held open for the picture) and an
    // exclusive copy waiting behind it.
    ProgressCenter &progress = ProgressCenter::shared();
    FileOperationCompletion holding;
    FileOperationQueue::shared().enqueue(
        QStringLiteral("Copy 12 items over SFTP"), true, [&](FileOperationCompletion done) {
            holding = done;
            const ProgressHandle handle = progress.begin(QStringLiteral("Copying 12 items over SFTP…"), 12, 48'000'000);
            progress.update(handle, 5, 12, QStringLiteral("holiday-05.jpg"), 5, 0, 21'500'000);
        });
    FileOperationQueue::shared().enqueue(
        QStringLiteral("Copy 3 items to Backup"), false, [](FileOperationCompletion) {});

    content.openOperationCenter();
    waitFor([&] { return content.operationCenter() && content.operationCenter()->isVisible(); },
        QStringLiteral("the operation centre"));
    content.operationCenter()->resize(570, 660); // tall enough for all three rows
    settle();
    grab(*window, out + QStringLiteral("/operation-centre-") + suffix + QStringLiteral(".png"));
    content.operationCenter()->reject();

    // The toast of a finished operation.
    progress.finish(progress.begin(QStringLiteral("Copying 2 items"), 2, std::nullopt),
        QStringLiteral("Copied 2 items to Backup"), 2, 0);
    settle();
    grab(*window, out + QStringLiteral("/toast-") + suffix + QStringLiteral(".png"));

    if (const std::optional<SFTPConnectionRequest> request = testServerRequest()) {
        connectToServer(*request);
        pane.navigate(SFTPConnectionManager::remoteURL(*request, request->initialPath));
        waitFor([&] { return pane.isRemoteLocation(); }, QStringLiteral("the remote folder"));
        content.openCommandPalette();
        waitFor([&] { return content.commandPalette() && content.commandPalette()->isVisible(); },
            QStringLiteral("the palette"));
        QTest::keyClicks(content.commandPalette()->searchField(), QStringLiteral("sftp"));
        settle();
        grab(*window, out + QStringLiteral("/palette-sftp-") + suffix + QStringLiteral(".png"));
        content.commandPalette()->reject();
    }
    holding();
    return 0;
}
