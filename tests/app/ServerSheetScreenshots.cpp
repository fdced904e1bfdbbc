// Saves screenshots of the server sheets from the running application, for scripts/screenshots:
//   server_sheet_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, connects to the loopback server of the test
// servers' fixtures (CORVALENT_TEST_FIXTURES), shows a folder of the password user in the active
// pane, then opens through the command table the upload sheet with two sources chosen and the SSH
// terminal after `ls -la`. Each PNG is grabbed from the screen, sheet over window.
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "connections/SFTPRemoteTerminalSheet.h"
#include "connections/SFTPTerminalViewModel.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/SFTPConnectionManager.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "support/ScreenshotSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ScreenshotSupport;

namespace {

template<typename Sheet> Sheet *openedSheet(QWidget &window, const QString &what)
{
    Sheet *sheet = nullptr;
    waitFor([&] { return (sheet = window.findChild<Sheet *>()) && sheet->isVisible(); }, what);
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    TabsModel &tabs = TabsModel::shared();

    const std::optional<SFTPConnectionRequest> server = testServerRequest();
    if (!server)
        fail(QStringLiteral("no test server fixtures (run through scripts/test-servers)"));
    const SFTPConnectionRequest &request = *server;
    connectToServer(request);

    // A small website folder on the server, readable by its user.
    const QString site = request.initialPath + QStringLiteral("/site-") + suffix;
    QDir().mkpath(site + QStringLiteral("/assets"));
    for (const char *name : { "index.html", "about.html", "style.css", "assets/logo.svg" }) {
        QFile file(site + QLatin1Char('/') + QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("<!-- page -->\n") < 0)
            fail(QStringLiteral("cannot write ") + file.fileName());
    }
    QProcess::execute(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), request.username, site });
    PaneViewModel &pane = *tabs.activePane();
    pane.navigate(SFTPConnectionManager::remoteURL(request, site));
    waitFor([&] { return pane.isRemoteLocation() && pane.items().size() == 4; }, QStringLiteral("the remote folder"));

    QTemporaryDir local;
    QDir(local.path()).mkpath(QStringLiteral("release-2.4"));
    QFile archive(local.filePath(QStringLiteral("release-2.4.zip")));
    if (!archive.open(QIODevice::WriteOnly) || archive.write("zip") < 0)
        fail(QStringLiteral("cannot write ") + archive.fileName());

    Commands::run(CommandID::uploadToSFTP, { tabs });
    SFTPUploadSheet *upload = openedSheet<SFTPUploadSheet>(*window, QStringLiteral("the upload sheet"));
    upload->setSources({ QUrl::fromLocalFile(local.filePath(QStringLiteral("release-2.4"))),
        QUrl::fromLocalFile(archive.fileName()) });
    settle();
    grab(*window, out + QStringLiteral("/upload-sheet-") + suffix + QStringLiteral(".png"));
    upload->reject();

    Commands::run(CommandID::openSFTPTerminal, { tabs });
    auto *terminal = openedSheet<SFTPRemoteTerminalSheet>(*window, QStringLiteral("the terminal sheet"));
    waitFor([&] { return terminal->terminal().lines().size() > 1; }, QStringLiteral("the shell"));
    auto *command = terminal->findChild<QLineEdit *>(QStringLiteral("terminalCommand"));
    QTest::keyClicks(command, QStringLiteral("ls -la"));
    QTest::keyClick(command, Qt::Key_Return);
    waitFor(
        [&] {
            const QList<TerminalLine> &lines = terminal->terminal().lines();
            return std::any_of(
                lines.begin(), lines.end(), [](const TerminalLine &line) { return line.text.endsWith(" style.css"); });
        },
        QStringLiteral("the listing"));
    settle();
    grab(*window, out + QStringLiteral("/terminal-sheet-") + suffix + QStringLiteral(".png"));
    terminal->reject();
    QDir(site).removeRecursively();
    return 0;
}
