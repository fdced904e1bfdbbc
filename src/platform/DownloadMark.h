#pragma once

#include <QString>

// The mark Linux browsers and `curl --xattr` leave on downloaded files: the extended attribute
// "user.xdg.origin.url". It stands for the download quarantine attribute of other systems.
namespace DownloadMark {

inline constexpr const char *attributeName = "user.xdg.origin.url";

// Whether the file at `path` carries the mark. A final symbolic link is followed; any failure
// (no such file, no attribute support, no permission) reads as unmarked. One syscall.
bool isMarked(const QString &path);

// isMarked() of the entry `name` of the open folder `folderDescriptor`, `path` naming the same
// entry. Where the kernel can (Linux 6.13 and later) the entry is looked up from the folder rather
// than along its whole path, which counts in a listing of many entries; elsewhere `path` serves.
bool isMarkedAt(int folderDescriptor, const char *name, const QString &path);

} // namespace DownloadMark
