// Saves screenshots of the server sheets from the running application, for scripts/screenshots:
//   server_sheet_screenshots <output folder> <name suffix>
// It starts the application shell as main() does, connects to the loopback server of the test
// servers' fixtures (CORVALENT_TEST_FIXTURES), shows a folder of the password user in the active
// pane, then opens through the command table the upload sheet with two sources chosen, the SSH
// terminal after `ls -la`, the compare-and-sync sheet in six states (no folder, comparing, compared,
// syncing, after a run with failures, a failed compare) and the permissions sheet over two items of
// different modes. Each PNG is grabbed from the screen, sheet over window.
#include "app/CorvalentMainWindow.h"
#include "commands/Commands.h"
#include "connections/SFTPRemoteTerminalSheet.h"
#include "connections/SFTPTerminalViewModel.h"
#include "core/FileOperationQueue.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/SFTPConnectionManager.h"
#include "sftp_tools/SFTPFolderSyncModel.h"
#include "sftp_tools/SFTPFolderSyncSheet.h"
#include "sftp_tools/SFTPPermissionsSheet.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "support/ScreenshotSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ScreenshotSupport;

namespace {

// Returns the sheet once it is visible below the window; `what` goes to waitFor as the name of the
// thing awaited.
template<typename Sheet> Sheet *openedSheet(QWidget &window, const QString &what)
{
    Sheet *sheet = nullptr;
    waitFor([&] { return (sheet = window.findChild<Sheet *>()) && sheet->isVisible(); }, what);
    return sheet;
}

} // namespace

// The steps depend on their order: each sheet is closed before the next command runs, and the
// modes of the server's files are changed between the pictures. Server files are written directly
// to disk, which works because the server's paths are also paths of this machine. The suffix goes
// into the folder's name as well as the pictures' names.
int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    TabsModel &tabs = TabsModel::shared();

    const std::optional<SFTPConnectionRequest> server = testServerRequest();
    // fail() has to end the program here, since the request is dereferenced right after.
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
    // The files belong to this process until they are handed to the user the server logs in as.
    QProcess::execute(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), request.username, site });
    PaneViewModel &pane = *tabs.activePane();
    pane.navigate(SFTPConnectionManager::remoteURL(request, site));
    // Four entries at the top level: three pages and the folder assets, whose logo.svg is not
    // listed.
    waitFor([&] { return pane.isRemoteLocation() && pane.items().size() == 4; }, QStringLiteral("the remote folder"));

    QTemporaryDir local;
    // A folder and a file as sources. The archive needs no real contents, because the sheet is
    // rejected and nothing is uploaded.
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
    // Waits for the shell's first output, so that the command is not typed before there is a shell
    // to take it.
    waitFor([&] { return terminal->terminal().lines().size() > 1; }, QStringLiteral("the shell"));
    auto *command = terminal->findChild<QLineEdit *>(QStringLiteral("terminalCommand"));
    QTest::keyClicks(command, QStringLiteral("ls -la"));
    QTest::keyClick(command, Qt::Key_Return);
    waitFor(
        [&] {
            const QList<TerminalLine> &lines = terminal->terminal().lines();
            // The leading space matches the name column of a listing line. style.css sorts last in
            // this folder, so once it is there the lines before it are too.
            return std::any_of(
                lines.begin(), lines.end(), [](const TerminalLine &line) { return line.text.endsWith(" style.css"); });
        },
        QStringLiteral("the listing"));
    settle();
    grab(*window, out + QStringLiteral("/terminal-sheet-") + suffix + QStringLiteral(".png"));
    terminal->reject();
    waitFor([&] { return !window->findChild<SFTPRemoteTerminalSheet *>(); }, QStringLiteral("the terminal to close"));

    // The sync sheet against a local copy of the site that differs in every way a path can.
    const auto writeFile = [](const QString &path, const QByteArray &contents) {
        // Creates the missing parent folders first, so a path such as style.css/old.css also makes
        // the folder style.css.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) < 0)
            fail(QStringLiteral("cannot write ") + path);
    };
    QTemporaryDir mirror;
    // Equal to the server's file. Of the others, about.html differs in contents, contact.html
    // exists only here, and style.css is a folder here but a file on the server.
    writeFile(mirror.filePath(QStringLiteral("index.html")), "<!-- page -->\n");
    writeFile(mirror.filePath(QStringLiteral("about.html")), "<!-- the page as edited here -->\n");
    writeFile(mirror.filePath(QStringLiteral("contact.html")), "<!-- new page -->\n");
    writeFile(mirror.filePath(QStringLiteral("style.css/old.css")), "/* a folder here */\n");
    writeFile(mirror.filePath(QStringLiteral("assets/logo.svg")), "<!-- page -->\n");
    // Exists only on the server; its folder is made unreadable later for the failed compare.
    writeFile(site + QStringLiteral("/drafts/notes.txt"), "draft\n");
    writeFile(site + QStringLiteral("/locked/keep.txt"), "kept\n");
    writeFile(mirror.filePath(QStringLiteral("locked/upload.txt")), "refused\n");
    // Large enough for its verification to be seen.
    const QByteArray large(96 * 1024 * 1024, 'v');
    // The same 96 MiB, 100663296 bytes, go to both sides, so size alone cannot tell the two files
    // apart.
    writeFile(site + QStringLiteral("/video.bin"), large);
    writeFile(mirror.filePath(QStringLiteral("video.bin")), large);
    // Repeated for the files written to the server's folder since the first time.
    QProcess::execute(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), request.username, site });
    // Mode 0500 lets the server's user list the folder and read keep.txt but not create
    // upload.txt, which gives the run its failure. It has to follow the writes above.
    QFile::setPermissions(site + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    Commands::run(CommandID::sftpFolderSync, { tabs });
    auto *sync = openedSheet<SFTPFolderSyncSheet>(*window, QStringLiteral("the sync sheet"));
    settle();
    grab(*window, out + QStringLiteral("/sync-sheet-empty-") + suffix + QStringLiteral(".png"));
    SFTPFolderSyncModel &model = sync->model();
    // Choosing the folder starts the compare without a further call.
    model.chooseLocalFolder(QUrl::fromLocalFile(mirror.path()));
    waitFor([&] { return model.compareStatus().startsWith(QStringLiteral("Verifying")); },
        QStringLiteral("the verification"));
    // The picture has to be taken while the large files are still being verified, so the settling
    // time is set here.
    settle(150);
    grab(*window, out + QStringLiteral("/sync-sheet-comparing-") + suffix + QStringLiteral(".png"));
    waitFor([&] { return !model.isComparing(); }, QStringLiteral("the compare"), 60000);
    settle();
    grab(*window, out + QStringLiteral("/sync-sheet-compared-") + suffix + QStringLiteral(".png"));

    FileOperationQueue &queue = FileOperationQueue::shared();
    // Paused before the sync starts, so its work is held in the queue and the syncing state lasts
    // long enough to be grabbed.
    queue.setPaused(true);
    model.startSync(false);
    settle();
    grab(*window, out + QStringLiteral("/sync-sheet-syncing-") + suffix + QStringLiteral(".png"));
    queue.togglePaused();
    // Waits for both flags, so that a compare following the run is over as well before the picture
    // is taken.
    waitFor([&] { return !model.isSyncing() && !model.isComparing(); }, QStringLiteral("the run"), 60000);
    settle();
    grab(*window, out + QStringLiteral("/sync-sheet-after-run-") + suffix + QStringLiteral(".png"));

    // With no permissions left, the server's user cannot list drafts, and the next compare fails
    // on it.
    QFile::setPermissions(site + QStringLiteral("/drafts"), QFileDevice::Permissions());
    model.startCompare();
    waitFor([&] { return !model.isComparing(); }, QStringLiteral("the failing compare"), 60000);
    settle();
    grab(*window, out + QStringLiteral("/sync-sheet-failed-") + suffix + QStringLiteral(".png"));
    sync->reject();
    waitFor([&] { return !window->findChild<SFTPFolderSyncSheet *>(); }, QStringLiteral("the sync sheet to close"));
    QFile::setPermissions(
        site + QStringLiteral("/drafts"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Two items of different modes: the field starts empty.
    QFile::setPermissions(site + QStringLiteral("/index.html"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Mode 0755, against the 0644 just given to index.html.
    QFile::setPermissions(site + QStringLiteral("/about.html"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    pane.reload();
    // The pane may still hold the old modes. about.html was changed last, so a listing that shows
    // its 0755 was made after both changes.
    waitFor(
        [&] {
            const QList<FileItem> &items = pane.items();
            return std::any_of(items.begin(), items.end(), [](const FileItem &item) {
                return item.name == QStringLiteral("about.html") && item.remotePermissions == 0755u;
            });
        },
        QStringLiteral("the reload"));
    pane.setSelection({ SFTPConnectionManager::remoteURL(request, site + QStringLiteral("/index.html")),
        SFTPConnectionManager::remoteURL(request, site + QStringLiteral("/about.html")) });
    Commands::run(CommandID::remotePermissions, { tabs });
    auto *permissions = openedSheet<SFTPPermissionsSheet>(*window, QStringLiteral("the permissions sheet"));
    settle();
    grab(*window, out + QStringLiteral("/permissions-sheet-mixed-") + suffix + QStringLiteral(".png"));
    // Rejecting closes the sheet without applying a mode to the two files.
    permissions->reject();
    // Deleting keep.txt needs write permission on its folder, so that is given back before the
    // site is removed.
    QFile::setPermissions(
        site + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(site).removeRecursively();
    return 0;
}
