#pragma once

#include <QString>

#include <optional>

// What the app stored but can no longer read (a damaged session file, a settings file or value
// written by hand or by another version) is kept for the user beside the original, as
// "<name>.unreadable.<UTC time>", before anything writes the original again.
namespace KeptAside {

// ".unreadable." followed by the current UTC time, to the millisecond ("20260102T030405123").
QString unreadableSuffix();

enum class How { rename, copy };

// Renames or copies `path` to `path` + unreadableSuffix() (with "~2", "~3", ... when that name is
// taken; nothing is replaced) and logs a warning. Gives the new path; none when nothing could be
// kept (logged too).
std::optional<QString> keepFileAside(const QString &path, How how);

// QSettings rewrites what it cannot read at its next write: a damaged file loses its damaged part,
// and a value it cannot decode becomes "@Invalid()". When the user's settings file has either, a
// copy of it is kept as "<file>.unreadable.<UTC time>" and the undecodable keys are removed, so the
// stores see them as absent. Gives the copy's path; none when the file was sound (or could not be
// copied). Settings::configureApplication runs it before anything reads the settings.
std::optional<QString> keepUnreadableSettingsAside();

} // namespace KeptAside
