#pragma once

#include <QImage>
#include <QString>

#include <chrono>

class UniqueFd;

// A thumbnail, or why there is none.
struct Thumbnail {
    QImage image; // null when none was made
    QString error; // why, when `image` is null

    static Thumbnail failure(QString why) { return { QImage(), std::move(why) }; }
};

// Makes one thumbnail from a local file, by the kind its extension names: pictures through Qt's
// image readers (scaled while decoding where the format allows, turned upright by the orientation
// tag) or, when the file begins as one, the HEIF decoder in a child process (HeifDecoder: HEIC,
// HEIF and AVIF), SVG through Qt SVG in a child process (DrawingRenderer), the first page of a PDF
// through Qt PDF, videos through ffmpegthumbnailer (run by absolute path with an argument list).
// Any other file has no thumbnail. A picture or page is read through a file whose reads fail once
// its time limit has passed, so the decoder stops at its next read; a child is ended at its limit.
// The children read the opened file itself, never its path. Blocking: run it on the thread pool.
namespace ThumbnailMaker {

using namespace std::chrono_literals;

// How long the video thumbnailer may take before it is stopped: a damaged or huge file must not
// hold a worker for ever.
inline constexpr std::chrono::milliseconds videoTimeLimit = 10s;
// How long decoding a picture, a drawing or a PDF page may take: a camera's photo takes well under
// a second, while a small file can hold billions of pixels or elements.
inline constexpr std::chrono::milliseconds pictureTimeLimit = 10s;
// How long the application's end waits for the decodes still running: a decode left running as
// the program's statics are torn down (Qt's image plug-ins among them) crashes it on its way out.
inline constexpr std::chrono::milliseconds decodesAtExit = 3s;

struct Tools {
    // Empty: videos have no thumbnail.
    QString videoThumbnailer = QStringLiteral("/usr/bin/ffmpegthumbnailer");
    std::chrono::milliseconds videoTimeLimit = ThumbnailMaker::videoTimeLimit;
    std::chrono::milliseconds pictureTimeLimit = ThumbnailMaker::pictureTimeLimit;
    // The helper programs that draw SVG drawings and decode HEIF pictures, ended at the picture
    // time limit. Empty: the installed ones (HelperProgram::installed).
    QString drawingRenderer;
    QString heifDecoder;
};

enum class Outcome {
    made,
    unsupported, // no thumbnailer for this kind of file
    undecodable, // the file is of a known kind but could not be read as one, or not in its time limit:
                 // lasting until it changes
    interrupted, // stopped by the time limit or a missing tool: worth trying again later
};

struct Result {
    Thumbnail thumbnail;
    Outcome outcome = Outcome::unsupported;
};

// Whether `path` names a kind of file that has thumbnails (by its extension alone).
bool hasThumbnailKind(const QString &path);

// The room a picture is decoded for, in device pixels: it is fitted inside `box`
// (Qt::KeepAspectRatio) or made just large enough to cover it (Qt::KeepAspectRatioByExpanding).
// A picture already within that size keeps its own.
struct PictureFit {
    QSize box;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio;
};

// The picture in the regular file open as `file`, by its contents whatever its name: a HEIF or
// AVIF picture through the HEIF decoder, any other through Qt's readers (a drawing through the
// drawing renderer, fitted), upright, sized for `fit`, within `tools.pictureTimeLimit`. What the
// thumbnails, the gallery, printing and the window background read a picture through.
Result makePicture(const UniqueFd &file, const PictureFit &fit, const Tools &tools);

// `makePicture` of the file at `path`, opened only when it is a regular file (a pipe named like a
// picture would hold the worker for ever), with the default tools; null when there is none.
QImage pictureOf(const QString &path, const PictureFit &fit);

// The thumbnail of the regular file `path`, already open as `file`, whose longer side is at most
// `pixelSize` (pictures smaller than that keep their size; vector pictures and pages are drawn at it).
Result make(const QString &path, const UniqueFd &file, int pixelSize, const Tools &tools);

} // namespace ThumbnailMaker
