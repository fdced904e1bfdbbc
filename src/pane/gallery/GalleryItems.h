#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class PaneViewModel;

// What the gallery presentation of a pane shows, derived from the pane's listing and selection on
// every use: nothing is stored, so a reload or a new selection is reflected at once. Each call walks
// the listing once. GUI thread, like the pane.
// The 16 lower-case extensions of visual files: pictures, videos and PDFs. "tif" and "heif" are
// not among them.
const QSet<QString> &galleryFileExtensions();

// A visual item: not a browsable folder, and its own name's extension, lower-cased, is one of
// `galleryFileExtensions` (a link to a file counts by the link's name).
bool isGalleryItem(const FileItem &item);

// The visual items of the pane, in listing order.
QList<FileItem> galleryItems(const PaneViewModel &pane);

// The first selected visual item in listing order, else the first visual item, else none. The
// fallback is never written into the selection.
std::optional<FileItem> galleryCurrentItem(const PaneViewModel &pane);

// The 1-based position of `url` among `items`; 1 when it is not there.
int galleryPosition(const QList<FileItem> &items, const QUrl &url);

// The symbol of an item's kind: "film" for videos, "doc.richtext" for PDFs,
// "sparkles.rectangle.stack" for GIFs, "photo" for everything else.
QString gallerySymbolName(const FileItem &item);

// Whether stepping by `offset` from the current item lands on another visual item (no wrap-around).
bool canStepGallery(const PaneViewModel &pane, int offset);

// Makes the visual item `offset` away from the current one the only selected item and returns its
// URL (the new selection anchor); none, and nothing changed, when `canStepGallery` is false.
std::optional<QUrl> stepGallery(PaneViewModel &pane, int offset);
