#pragma once

#include "core/FileItem.h"
#include "operations/ArchiveExtraction.h"
#include "pane/archives/ArchiveEditSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class PaneViewModel;
class SFTPConnectionManager;

// The archive commands of a pane: compress the selection to ZIP, extract the selected archives,
// and browse an archive in a private workspace. Each starts at once and reports through the
// progress centre; refusals and failures end in the pane's errorMessage. A command whose pane goes
// away runs to its end and only drops its report.

// A run of an archive tool that the progress centre shows and the user can cancel. The tool is
// asked to terminate within about 0.1 s of Cancel; the output, when given, is removed after a
// cancel, a failure status or a failed start. With `undoName` and `output` a successful run
// registers that undo step (the output to the Trash; redo runs the same command again) and
// finishes with "<undoName> completed"; otherwise with "Operation completed".
struct ArchiveToolRun {
    QString executable;
    QStringList arguments;
    QUrl workingFolder;
    QString title;
    std::optional<QString> undoName;
    std::optional<QUrl> output;
};
void runArchiveTool(PaneViewModel &pane, ArchiveToolRun run);

// Zips the selection into "<name>.zip" (one item) or "Archive.zip", made free, in the pane's
// folder. Items listed from subfolders (search results) are named relative to that folder, and a
// missing item fails the run. Refused in an SFTP pane and in an archive's workspace.
void compressSelection(PaneViewModel &pane);

// Extracts the selected archives one after another, each into a new folder named after it. Each
// one's entry paths and size are judged against the free space, while bsdtar may already unpack it
// (EarlyExtraction.h); a refused archive leaves no folder and a line in the report. One undo step
// "Extract" covers those that succeeded. Refused in an SFTP pane, in an archive's workspace and
// while another operation runs.
void extractSelectedArchives(PaneViewModel &pane);
// Runs `jobs` one after another (refused while another operation runs); `registersUndo` is false
// for a redo.
void startExtraction(PaneViewModel &pane, QList<ArchiveExtractionJob> jobs, bool registersUndo);

// Opens the local archive file in the pane: unpacked into a new workspace that the pane then
// shows; a ZIP archive's workspace stays writable and is registered as an edit session, any other
// is read-only. Refused while another operation runs. `serverURL` names the server's file when
// `archive` is a downloaded copy of it; the workspace is then named and recorded after it.
void browseArchive(PaneViewModel &pane, const QUrl &archive, const QString &name, std::optional<qint64> size,
    const QUrl &serverURL = {});
// Goes to a place the user picked from the recorded ones: a folder, or a local archive file (a
// place inside an archive is recorded as the archive), which is browsed again in a new workspace.
void goToPlace(PaneViewModel &pane, const QUrl &place);
// The same for an archive of an SFTP pane, browsed from a temporary copy.
void browseRemoteArchive(PaneViewModel &pane, SFTPConnectionManager *connections, const FileItem &item);

// The edit session whose workspace holds `url` (textually, after resolving dots), if any.
std::optional<ArchiveEditSession> archiveEditSessionFor(const PaneViewModel &pane, const QUrl &url);
