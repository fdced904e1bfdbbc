#pragma once

#include "core/FileItem.h"
#include "platform/UniqueFd.h"

#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QPrinter;

// What a pane prints: a PDF's pages, an image fitted to the page, or a plain-text file in 11-point
// monospace with 28-point margins. Anything else is left to the file's own application.
namespace FilePrinting {

// A text file larger than this is not printed here (25 MiB).
constexpr qint64 maximumTextBytes = 26'214'400;

// A picture is printed from at most this many pixels along its longer side: a page's at 600 dpi
// up to A4 and Letter (7,016), and a 48-megapixel phone photo (8,064) whole. Larger pictures are
// scaled while they are decoded, so they print rather than pass the decoders' memory limits.
constexpr int picturePixelSize = 8192;
// How long decoding a picture for printing may take: a phone's photo takes a second or a few, the
// largest picture the HEIF decoder takes some tens of seconds.
constexpr std::chrono::milliseconds pictureTimeLimit = std::chrono::seconds(60);

// What `prepare` read, ready to draw. A PDF stays open and its pages are rendered one at a time
// while printing, so a long document never sits in memory as pictures.
struct PrintJob {
    QString title; // the item's name
    std::shared_ptr<const UniqueFd> pdf; // an open PDF of at least one page
    std::optional<QImage> image;
    std::optional<QString> text;
};

// Whether `item` is a kind printed here: not a folder (nor a link to one), and a PDF, an image or a
// text file by its extension, compared in lower case.
bool isPrintable(const FileItem &item);

// Reads `item` for printing: a PDF Qt PDF can open, else a picture by its contents, upright (HEIF
// too: ThumbnailMaker::makePicture), else a text file by its extension (checked against the limit,
// then decoded as strict UTF-8). Only a regular file is opened: a pipe named like a text file
// would hold the worker for ever. Blocks on the disk: run it on the thread pool. Returns the job,
// or the message for the pane.
std::variant<PrintJob, QString> prepare(const FileItem &item);

// Draws the job on `printer`, one page per PDF page (each rendered at 150 dpi just before it is
// drawn), the image fitted to the page, or the text laid out over as many pages as it needs.
// Blocks on the disk: run it on the thread pool. Returns the message for the pane on failure.
std::optional<QString> render(const PrintJob &job, QPrinter &printer);

// Asks how and where to print: calls `accepted` once the user confirmed, with `printer` set up.
using DialogRunner = std::function<void(std::shared_ptr<QPrinter> printer, std::function<void()> accepted)>;
// The window-modal print dialog over `parent`'s window.
DialogRunner printDialog(QWidget *parent);

} // namespace FilePrinting
