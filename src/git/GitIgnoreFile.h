#pragma once

#include "platform/SidecarWrite.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The top-level .gitignore of a work tree as the git window edits it: read together with the
// version it was read at, and written back only over that version. Both block on the disk.

struct GitIgnoreRead {
    QString text;
    std::optional<QString> failure; // why it could not be read; the text is then empty
    std::optional<SidecarWrite::FileVersion> version; // none: there was no file
};

// The file at `path` as UTF-8 text; a missing file reads as an empty text without a version.
GitIgnoreRead readGitIgnoreFile(const QString &path);

// Writes `bytes` as the file at `path`, which the read found at `read` (none: no file; one is then
// created, never replacing one made meanwhile). Any other version there is refused with
// SidecarWrite::FileChangedError. Gives the version written. Throws AppError.
SidecarWrite::FileVersion writeGitIgnoreFile(
    const QString &path, const QByteArray &bytes, const std::optional<SidecarWrite::FileVersion> &read);
