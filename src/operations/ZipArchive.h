#pragma once

#include <QString>

class QUrl;

// Writing an edited ZIP archive back, and telling which archives can be written back.

// The zip tool, always run by this path with an argument list.
inline constexpr const char *zipToolPath = "/usr/bin/zip";

// True when the last path component of `url` ends in ".zip", in any case ("b.tar.zip", "X.Zip");
// false for ".zipx", ".jar" and names without an extension.
bool isZipArchive(const QUrl &url);

// Packs the whole contents of the folder `folderURL` (hidden names included, links stored as links,
// paths relative to the folder) into a new ZIP and puts it in the place of `archiveURL` in one step.
// The new archive is written beside the old one under a hidden sidecar name
// (".<name>.corvalent-edit-<UUID>.zip"), kept private while zip writes it, synced to the disk,
// given the old archive's permissions, and only then renamed over it: the old archive stays
// intact until a complete new one takes its name.
//
// Blocks until zip ends (no timeout, no cancellation): run it on the thread pool. Throws AppError
// when the archive cannot be examined (before anything starts), when zip cannot be started, or
// when the replace fails; ArchiveEditorError with zip's trimmed standard error, or "The ZIP
// archive could not be rebuilt." when it printed nothing, when zip fails. On every failure the
// archive is unchanged and the sidecar is gone.
void rebuildZipArchive(const QUrl &archiveURL, const QUrl &folderURL);

// The same with another zip program, for tests that need a tool which fails in a particular way.
void rebuildZipArchive(const QUrl &archiveURL, const QUrl &folderURL, const QString &zipTool);
