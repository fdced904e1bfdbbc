#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

// Pictures for the gallery: one local file decoded at a bounded size off the GUI thread, upright
// by its orientation tag, and kept in the process's `GalleryImageCache` under its URL, size and the
// pane's contents revision (a reload gives every file new keys, so a changed file is read again).

// The longer side of the main preview's picture and of a filmstrip thumbnail, in pixels.
inline constexpr int galleryPreviewPixelSize = 1400;
inline constexpr int galleryThumbnailPixelSize = 220;

// The 10 lower-case extensions of raster pictures ("tif" and "heif" included): these are decoded
// here and may be edited; every other visual file gets a thumbnail.
const QSet<QString> &galleryImageExtensions();

// Whether `url` names a local picture that the gallery's editor can work on: not an "sftp"
// location, and its extension, lower-cased, is one of `galleryImageExtensions`.
bool isEditableGalleryImage(const QUrl &url);

// The picture of the local file `url`, its longer side at most `maxPixelSize`; null when it cannot
// be decoded (nothing is cached then, so the next request tries again). A cached picture is
// returned at once; otherwise the decode runs on the thread pool and its result is cached even when
// the caller has stopped waiting. Callers drop a result that came too late for them. Never called
// for remote or risky items; a URL that is not a local file gives null. GUI thread.
QCoro::Task<QImage> loadGalleryImage(QUrl url, int maxPixelSize, qint64 revision);

// The two loaders behind it; blocking, any thread. A raster picture is decoded straight from the
// file (Qt's readers, scaled while decoding where the format allows it); any other file gets the
// thumbnail service's picture (SVG, the first page of a PDF, a frame of a video).
QImage loadImageSourceThumbnail(const QString &path, int maxPixelSize);
QImage loadQuickLookThumbnail(const QString &path, int maxPixelSize);
