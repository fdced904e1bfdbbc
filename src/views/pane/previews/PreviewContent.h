#pragma once

#include "core/FileItem.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QPdfDocument;
class UniqueFd;

// The faces of the preview window, by what a file holds.
enum class PreviewFace {
    image, // decoded and scaled to the window
    text, // the first `textPreviewLimit` bytes as plain text (HTML and scripts too: nothing runs)
    pdf, // pages through Qt PDF
    media, // audio and video through Qt Multimedia, played by the window
    info, // the tile icon with name, kind, size and date, and a message when a richer face failed
};

// What the preview of one file shows.
struct PreviewContent {
    PreviewFace face = PreviewFace::info;
    FileItem item;
    QImage image;
    QSize imageSize; // the picture's own size, before scaling
    QString text;
    bool truncated = false; // the text goes on past what is shown
    // The PDF, loaded with the rest and handed to the GUI thread; let go through deleteLater.
    std::shared_ptr<QPdfDocument> pdf;
    QString message; // why the file shows less than it holds; empty when nothing is missing
    // The media face's file as checked, open, for the player to read (see CheckedMediaSource.h).
    std::shared_ptr<const UniqueFd> mediaFile;
};

// Text beyond this is left out: a preview is a glance, and a large log would only cost memory.
inline constexpr qint64 textPreviewLimit = 1024 * 1024;
// Pictures whose decoded pixels would need more than this many megabytes are refused (Qt's
// allocation limit), so a small file that claims an enormous size cannot exhaust memory.
inline constexpr int imageAllocationLimitMB = 256;

// Reads the preview of the local file `path`, a picture scaled down to fit `area` (device
// pixels). Reads the disk and decodes: run it on the thread pool. Never throws; a file that
// cannot be read gives the info face with the reason.
PreviewContent loadPreviewContent(const QString &path, QSize area);
