#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// The lower-case extensions whose files may become a folder's cover: pictures, videos and PDF.
// Neither "tif" nor "heif" is among them.
const QSet<QString> &folderCoverExtensions();

// The file whose thumbnail stands for the local folder `folder`: of its direct entries that are
// not hidden and not folders, with an extension of `folderCoverExtensions`, the first in name
// order (urlNameOrderedBefore). None when there is no such file or the folder cannot be listed.
// Reads only the folder's entries, never their contents; lists the whole folder each time.
// Blocking: call it off the GUI thread.
std::optional<QUrl> folderCoverImageURL(const QUrl &folder);
