#pragma once

#include <QString>

// The mark Linux browsers and `curl --xattr` leave on downloaded files: the extended attribute
// "user.xdg.origin.url". It stands for the download quarantine attribute of other systems.
namespace DownloadMark {

inline constexpr const char *attributeName = "user.xdg.origin.url";

// Whether the file at `path` carries the mark. A final symbolic link is followed; any failure
// (no such file, no attribute support, no permission) reads as unmarked. One syscall.
bool isMarked(const QString &path);

} // namespace DownloadMark
