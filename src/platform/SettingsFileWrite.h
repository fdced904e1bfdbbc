#pragma once

#include "platform/SidecarWrite.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// Writing the whole settings file in QSettings' INI format without ever leaving a cut one in its
// place. QSettings alone reports success when the last buffered block of its write fails (a full
// disk) and renames the cut file over the good one. Here QSettings only writes a scratch copy
// beside the file (one fixed hidden name, so a killed write leaves one small file that the next
// write takes over); the copy must hold one line for every key and end with a line break before
// its bytes go over the file by SidecarWrite's replace, which keeps mode, owner and a link.
namespace SettingsFileWrite {

// Writes `values` as the file at `path`. A file the user may not write is left alone, as
// QSettings leaves it. Gives the version written; none when the file could not be written
// (failureReason tells why) and is as it was.
std::optional<SidecarWrite::FileVersion> replace(const QString &path, const QMap<QString, QVariant> &values);

// Why a write of `values` as the settings file at `path` fails, in the system's words: its steps
// are taken again (opening the file to change it, writing a file of its size beside it).
QString failureReason(const QString &path, const QMap<QString, QVariant> &values);

// Whether `contents`, as QSettings wrote them, hold `keys` keys whole: the INI format puts each
// key on a line of its own and ends every line with a line break.
bool holdsEveryKey(const QByteArray &contents, qsizetype keys);

} // namespace SettingsFileWrite
