// The Server menu: connecting, downloads and uploads, extraction on the server, the terminal.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"
#include "commands/DownloadDialogs.h"
#include "core/SFTPAddress.h"
#include "operations/RemoteExtractionJob.h"

#include <QPointer>

#include <algorithm>

using namespace CommandRules;

namespace {

// The targets are all on a server.
bool canDownload(const CommandContext &context)
{
    // Without explicit targets the command is about the pane's selection, which is tested by item.
    // Explicit targets are URLs already and take the path below.
    if (!context.targets) {
        // The selection, read as items (a server item's location is its URL's text): after select
        // all no set of its URLs is built.
        const QList<FileItem> items = context.targetItems();
        // The empty case is tested apart because all_of is true for an empty range, which would
        // enable a download of nothing. A single local item among many makes the result false.
        return !items.isEmpty() && std::all_of(items.cbegin(), items.cend(), [](const FileItem &item) {
            // The colon belongs to the prefix: a location that starts with "sftpbackup" doesn't
            // match, while "SFTP:" does, as the case of a URL scheme has no meaning.
            return item.location().startsWith(QLatin1String("sftp:"), Qt::CaseInsensitive);
        });
    }
    // Needs a target pane and at least one target, again since all_of accepts an empty set; then
    // each URL has to be an SFTP one.
    return context.targetPane() && !context.targets->isEmpty()
        && std::all_of(context.targets->cbegin(), context.targets->cend(), SFTPAddress::isSFTPURL);
}

// One archive among the targets is enough to enable extraction, so a mixed selection qualifies.
// That differs from canDownload, which wants every target to match.
bool hasRemoteArchive(const CommandContext &context)
{
    return !remoteArchivesAmong(context.targetItems()).isEmpty();
}

// The download commands ask for the local place first; a selection with a local item asks nothing.
void downloadChoosingFolder(const CommandContext &context)
{
    // The check and the download below both work on the pane's selection, so the targets have to
    // be selected before either.
    context.selectTargets();
    PaneViewModel *pane = context.targetPane();
    // Tested before the dialog opens, so a selection that can't be downloaded never leads to a
    // question whose answer would be useless.
    if (!pane || !pane->canDownloadSelection())
        return;
    // The answer can come after the pane is gone, for example when its tab was closed meanwhile;
    // the guarded pointer is then null and no download starts.
    QPointer<PaneViewModel> target(pane);
    // The flag tells the pane how to read the URL: false for a folder that receives the items,
    // true for the file name of a ZIP. The items are those selected when the callback runs.
    DownloadDialogs::chooseFolder([target](const QUrl &folder) {
        if (target)
            target->downloadSelection(false, folder);
    });
}

// Follows the same steps as downloadChoosingFolder, but asks for a file name to save under and
// starts the download with the ZIP flag set.
void downloadChoosingZip(const CommandContext &context)
{
    // Comes first for the same reason as in the folder variant: canDownloadSelection() would
    // otherwise judge an older selection.
    context.selectTargets();
    PaneViewModel *pane = context.targetPane();
    if (!pane || !pane->canDownloadSelection())
        return;
    // Guards the callback against a pane destroyed while the save dialog is open.
    QPointer<PaneViewModel> target(pane);
    DownloadDialogs::chooseZipFile([target](const QUrl &file) {
        if (target)
            target->downloadSelection(true, file);
    });
}

// Rows without .run, such as connectToServer, only describe the command; what it does is supplied
// elsewhere. remotePermissions shares the canDownload condition because it too needs every target
// to be on a server. The two extraction rows differ in the flag they pass: false extracts to a new
// folder, true replaces folders of the same name.
const Command serverCommandsTable[] = {
    { .id = CommandID::connectToServer,
        .name = "connectToServer",
        .title = QT_TRANSLATE_NOOP("Commands", "Connect to Server"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Open the server connection sheet"),
        .symbol = "network" },
    { .id = CommandID::openSFTPTerminal,
        .name = "openSFTPTerminal",
        .title = QT_TRANSLATE_NOOP("Commands", "Open SFTP Terminal"),
        .detail = QT_TRANSLATE_NOOP(
            "Commands", "Open an SSH terminal for the active SFTP folder (available only while connected)"),
        .symbol = "terminal.fill",
        .isAvailable = isOnSFTPFolder },
    { .id = CommandID::downloadToFolder,
        .name = "downloadToFolder",
        .title = QT_TRANSLATE_NOOP("Commands", "Download to Folder…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Download the selected SFTP items into a local folder"),
        .symbol = "arrow.down.circle",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = canDownload,
        .run = downloadChoosingFolder },
    { .id = CommandID::downloadAsZip,
        .name = "downloadAsZip",
        .title = QT_TRANSLATE_NOOP("Commands", "Download as ZIP…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Pack the selected SFTP items on the server and download one ZIP"),
        .symbol = "doc.zipper",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = canDownload,
        .run = downloadChoosingZip },
    // The upload, sync and permissions sheets are the shell's to show (app/AppCommands.cpp).
    { .id = CommandID::uploadToSFTP,
        .name = "uploadToSFTP",
        .title = QT_TRANSLATE_NOOP("Commands", "Upload to SFTP…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Upload local files and folders into this SFTP folder"),
        .symbol = "arrow.up.doc.fill",
        .isAvailable = isOnSFTPFolder },
    { .id = CommandID::sftpFolderSync,
        .name = "sftpFolderSync",
        .title = QT_TRANSLATE_NOOP("Commands", "Compare & Sync Folder…"),
        .detail
        = QT_TRANSLATE_NOOP("Commands", "Compare this SFTP folder with a local folder and copy the differences"),
        .symbol = "arrow.triangle.2.circlepath.circle.fill",
        .isAvailable = isOnSFTPFolder },
    { .id = CommandID::remotePermissions,
        .name = "remotePermissions",
        .title = QT_TRANSLATE_NOOP("Commands", "Permissions…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Set the permissions of the selected SFTP items"),
        .symbol = "lock.shield.fill",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = canDownload },
    // The hash sheet is the shell's to show (app/AppCommands.cpp).
    { .id = CommandID::generatePHPPasswordHash,
        .name = "generatePHPPasswordHash",
        .title = QT_TRANSLATE_NOOP("Commands", "Generate PHP Password Hash…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Make a PHP password hash with php on this SFTP server"),
        .symbol = "key.viewfinder",
        .isAvailable = isOnSFTPFolder },
    { .id = CommandID::extractOnServer,
        .name = "extractOnServer",
        .title = QT_TRANSLATE_NOOP("Commands", "Extract to New Folder"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Extract the selected archives on the SFTP server"),
        .symbol = "doc.zipper",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = hasRemoteArchive,
        .run = onSelected<[](PaneViewModel &pane) { pane.extractRemoteArchives(false); }> },
    { .id = CommandID::extractOnServerReplacing,
        .name = "extractOnServerReplacing",
        .title = QT_TRANSLATE_NOOP("Commands", "Extract and Replace Existing Folder"),
        .detail = QT_TRANSLATE_NOOP(
            "Commands", "Extract the selected archives on the SFTP server, replacing folders of the same name"),
        .symbol = "doc.zipper",
        .isAvailable = isOnSFTPFolder,
        .isEnabled = hasRemoteArchive,
        .run = onSelected<[](PaneViewModel &pane) { pane.extractRemoteArchives(true); }> },
};

} // namespace

// The span refers to the static table, so it can be kept without copying and grows with the rows
// added above.
std::span<const Command> CommandGroups::serverCommands()
{
    return serverCommandsTable;
}
