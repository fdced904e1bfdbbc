/*
 * Reads a local file's modification time and size as one value that can be compared with an
 * earlier reading.
 */
#include "pane/remote/RemoteEditState.h"

#include "platform/NativeNames.h"

#include <sys/stat.h>

std::optional<RemoteEditState> RemoteEditState::read(const QUrl &localFile)
{
    struct stat info { };
    if (::stat(NativeNames::encode(localFile.toLocalFile()).constData(), &info) != 0)
        return std::nullopt;
    // Nanoseconds are cut to whole milliseconds: 5 s and 1,999,999 ns give 5001.
    const qint64 milliseconds = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    return RemoteEditState { QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC), qint64(info.st_size) };
}
