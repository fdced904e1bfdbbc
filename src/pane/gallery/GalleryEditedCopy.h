#pragma once

#include "pane/gallery/GalleryImageEditor.h"

#include <QString>

#include <chrono>

#include <QCoroTask>

// Saving an edited gallery picture as a new file: the source decoded at full resolution, turned
// upright by its orientation tag, rendered with the edits exactly as the preview shows them, and
// written whole or not at all. The copy carries none of the source's metadata.

enum class EditedImageFormat { jpeg, png };

inline constexpr int editedImageJPEGQuality = 92;
// The full-resolution read may take this much memory for its pixels (a 16,000 x 16,000 photo).
inline constexpr int editedImageAllocationLimitMB = 1024;
// How long decoding a HEIF source at full resolution may take: a phone's photo takes about a
// second, the largest picture the decoder takes some tens of seconds.
inline constexpr std::chrono::milliseconds editedImageDecodeTimeLimit = std::chrono::seconds(60);

// The name the save dialog proposes: the source's name without its extension, then "-edited.jpg".
QString proposedEditedImageName(const QString &sourceName);

// `path` as the file to write when the dialog's chosen type is `chosen`: a name ending "jpg",
// "jpeg" or "png" (any case) stays; any other gets the chosen type's extension.
QString editedImagePath(const QString &path, EditedImageFormat chosen);

// Why `destination` cannot take the edited copy of `source`: it is the source itself (same device
// and inode, links followed), which an edit never replaces. Empty when it can. Blocking: it looks
// at the disk.
QString editedImageDestinationRefusal(const QString &source, const QString &destination);

// Writes the edited copy of the local picture `source` to `destination`: PNG when the
// destination's extension is "png" (any case), else JPEG at quality 92. Refuses a destination that
// is the source itself (same device and inode, links followed), and any existing file unless
// `mayReplace` (the user confirmed replacing it). False when anything fails; the destination is
// then left as it was. Blocking: run it on the thread pool.
bool writeEditedImage(
    const QString &source, const QString &destination, const GalleryImageEdits &edits, bool mayReplace = true);

// `writeEditedImage` on the thread pool; throws AppError("Could not save edited image") when it
// fails. GUI thread.
QCoro::Task<> saveEditedImage(QString source, QString destination, GalleryImageEdits edits, bool mayReplace = true);
