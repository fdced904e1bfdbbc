#pragma once

#include <QString>
#include <QUrl>

// The private folders into which archives are unpacked for browsing, and the write-back of a
// browsed ZIP archive.

// The folder of the workspaces: "Corvalent-Archive-Browser" in the private temporary base.
inline constexpr const char *archiveBrowserFolderName = "Corvalent-Archive-Browser";

// Unpacks the archive into a new workspace (a folder named by a fresh UUID in the workspaces'
// folder) and returns it. The unpacked tree passes validateExtractedTree; with `readOnly` every
// folder becomes 0555 and every other item but links 0444. Blocks while bsdtar runs. Throws
// ArchiveBrowseError with bsdtar's own message (or "The archive format is not supported." when it
// wrote none) or with the tree check's; AppError with the system's text for the rest. A failure
// leaves no workspace behind.
QUrl prepareArchiveWorkspace(const QString &archivePath, bool readOnly);

// Makes every item of `workspace`, and the folder itself, read-only as above. Throws AppError.
void makeWorkspaceReadOnly(const QString &workspace);

// Writes the workspace back into the archive: the tree check, then rebuildZipArchive. Throws the
// first failure; the archive is changed only by a complete rebuild. Blocks.
void saveArchiveWorkspace(const QUrl &archive, const QUrl &workspace);
