/*
 * Turns a local path into the data one preview face needs, by blocking reads and decoding.
 * loadPreviewContent tries the kinds in a fixed order (folder, PDF, audio or video, HEIF picture,
 * other picture, plain text), and the first one that applies fills the PreviewContent through its
 * helper. A file that none of them takes keeps the default info face. Helpers that fail leave a
 * message and put the face back to info, so a richer face set before the call never stays without
 * its data.
 */
#include "views/pane/previews/PreviewContent.h"

#include "platform/AppError.h"
#include "platform/DrawingRenderer.h"
#include "platform/FileAccess.h"
#include "platform/HeifDecoder.h"
#include "platform/MediaContainer.h"
#include "platform/ThumbnailMaker.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

bool isMedia(const QMimeType &type)
{
    return type.name().startsWith(QLatin1String("audio/")) || type.name().startsWith(QLatin1String("video/"));
}

// Undoes the image face that loadPreviewContent sets before reading. `reason` completes the
// sentence, so the reasons given in this code are lower-case fragments without a full stop.
void showNoPicture(PreviewContent &content, const QString &reason)
{
    content.face = PreviewFace::info;
    content.message = QCoreApplication::translate("PreviewContent", "The picture could not be shown: %1").arg(reason);
}

void readImage(QImageReader &reader, QSize area, PreviewContent &content)
{
    content.imageSize = reader.size();
    QSize target = content.imageSize;
    // Only shrinks: in an area of 1000 by 1000 a picture of 4000 by 3000 gets the target 1000 by
    // 750, and one of 300 by 200 keeps its size. When the format does not tell its size before
    // decoding, the target stays invalid and the picture is left as decoded.
    if (target.isValid() && area.isValid() && (target.width() > area.width() || target.height() > area.height()))
        target = target.scaled(area, Qt::KeepAspectRatio);
    // JPEG decodes straight to the smaller size (a fraction of the work); others scale afterwards.
    const bool scaledByReader = target != content.imageSize && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (scaledByReader)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return showNoPicture(content, reader.errorString());
    // For readers that could not scale while decoding; the full picture was in memory until here,
    // within the allocation limit.
    if (!scaledByReader && target.isValid() && image.size() != target)
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    content.image = std::move(image);
}

QString heifFailure(HeifDecoder::Status status)
{
    switch (status) {
    case HeifDecoder::Status::tooLarge:
        return QCoreApplication::translate("PreviewContent", "the picture is too large");
    case HeifDecoder::Status::timedOut:
        return QCoreApplication::translate("PreviewContent", "decoding it took too long");
    case HeifDecoder::Status::unavailable:
        return QCoreApplication::translate("PreviewContent", "the HEIF decoder could not be started");
    default:
        return QCoreApplication::translate("PreviewContent", "the file is damaged or not a picture");
    }
}

// A HEIF or AVIF picture (by its first bytes), which Qt cannot read; false for any other file.
bool readHeifImage(const QString &path, QSize area, PreviewContent &content)
{
    UniqueFd file;
    // A file that cannot be opened counts as not HEIF, so the caller goes on to its other readers
    // instead of failing here.
    try {
        file = FileAccess::openForReading(path);
    } catch (const AppError &) {
        return false;
    }
    if (!HeifDecoder::startsAsHeif(file.get()))
        return false;
    const int side = area.isValid() ? std::max(area.width(), area.height()) : 0;
    HeifDecoder::Result decoded = HeifDecoder::decode(file, { side, ThumbnailMaker::pictureTimeLimit, 0, {} });
    // A failed decode still returns true: the file is HEIF, and going on to Qt's reader would lose
    // the reason given here.
    if (decoded.status != HeifDecoder::Status::decoded) {
        showNoPicture(content, heifFailure(decoded.status));
        return true;
    }
    content.face = PreviewFace::image;
    content.imageSize = decoded.size;
    QImage &image = decoded.image;
    // The decoder was given one length, not a box, so its result can still be too large: for an
    // area of 900 by 600 the side is 900, and a square picture of 900 by 900 is brought down to
    // 600 by 600 here.
    if (area.isValid() && (image.width() > area.width() || image.height() > area.height()))
        image = image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    content.image = std::move(image);
    return true;
}

// Drawn in a child process that is ended at the thumbnails' time limit: nothing stops a drawing
// in this one. The picture keeps its size unless it is larger than the area.
void readDrawing(const QString &path, QSize area, PreviewContent &content)
{
    try {
        const UniqueFd file = FileAccess::openForReading(path);
        // The limit is passed as a point in time on the steady clock, which changes to the system
        // time do not move. An area with no width or height falls back to 1024 by 1024.
        const DrawingRenderer::Result drawn = DrawingRenderer::draw(file, area.isEmpty() ? QSize(1024, 1024) : area,
            DrawingRenderer::Fit::shrink, std::chrono::steady_clock::now() + ThumbnailMaker::pictureTimeLimit);
        switch (drawn.outcome) {
        case DrawingRenderer::Outcome::drawn:
            content.image = drawn.image;
            content.imageSize = drawn.naturalSize;
            return;
        case DrawingRenderer::Outcome::tooSlow:
            return showNoPicture(content, QCoreApplication::translate("PreviewContent", "it takes too long to draw"));
        case DrawingRenderer::Outcome::unavailable:
            return showNoPicture(content, drawn.error);
        case DrawingRenderer::Outcome::unreadable:
            return showNoPicture(
                content, QCoreApplication::translate("PreviewContent", "it is not a readable SVG drawing"));
        }
    } catch (const AppError &error) {
        showNoPicture(content, error.message());
    }
}

void readText(const QString &path, PreviewContent &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.face = PreviewFace::info;
        content.message = file.errorString();
        return;
    }
    const QByteArray bytes = file.read(textPreviewLimit);
    // Asked after the read: a file of exactly `textPreviewLimit` bytes is at its end and not
    // truncated, one with a single byte more is.
    content.truncated = !file.atEnd();
    // The cut can fall inside a multi-byte character. The decoder keeps such an unfinished tail in
    // its state instead of turning it into a replacement character.
    QStringDecoder decoder(QStringDecoder::Utf8);
    content.text = decoder.decode(bytes);
}

// Opens the PDF here, on the thread pool, and hands it to the GUI thread that shows it.
void readPDF(const QString &path, PreviewContent &content)
{
    const auto unreadable = [&] {
        content.face = PreviewFace::info;
        content.message = QCoreApplication::translate("PreviewContent", "The PDF document could not be opened.");
    };
    try {
        const UniqueFd file = FileAccess::openForReading(path);
        // The last owner may let go on any thread, while a QObject has to be deleted on its own;
        // deleteLater sees to that once the document lives on the GUI thread.
        std::shared_ptr<QPdfDocument> document(new QPdfDocument, [](QPdfDocument *pdf) { pdf->deleteLater(); });
        if (document->load(FileAccess::pathOfOpenFile(file)) != QPdfDocument::Error::None || document->pageCount() == 0)
            return unreadable();
        // Must happen here, because a QObject can only be pushed to another thread by the thread
        // it lives in. After this line the document belongs to the GUI thread.
        document->moveToThread(QCoreApplication::instance()->thread());
        content.pdf = std::move(document);
    } catch (const AppError &) {
        unreadable();
    }
}

} // namespace

PreviewContent loadPreviewContent(const QString &path, QSize area)
{
    static std::once_flag limitSet;
    // The limit is global to QImageReader and several pool threads may arrive at once, so it is
    // set a single time, before the first picture is read.
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(imageAllocationLimitMB); });
    PreviewContent content;
    content.item = FileItem::local(path);
    if (content.item.isBrowsableFolder())
        return content;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(QStringLiteral("application/pdf"))) {
        content.face = PreviewFace::pdf;
        readPDF(path, content);
        return content;
    }
    if (isMedia(type)) {
        // Named by its extension, played by its contents: a playlist under a video's name would
        // have the player fetch its addresses.
        if (UniqueFd file = MediaContainer::openPlayableFile(path); file.isValid()) {
            content.face = PreviewFace::media;
            content.mediaFile = std::make_shared<const UniqueFd>(std::move(file));
        } else {
            content.message = QCoreApplication::translate("PreviewContent", "This file cannot be played: %1")
                                  .arg(QCoreApplication::translate(
                                      "PreviewContent", "its contents are not a known audio or video format"));
        }
        return content;
    }
    if (type.name().startsWith(QLatin1String("image/")) && readHeifImage(path, area, content))
        return content;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A picture Qt cannot read falls through to the text test below, and ends as the info face if
    // it is not text either.
    if (type.name().startsWith(QLatin1String("image/")) && reader.canRead()) {
        // Set before the readers run, because on failure they change the face back to info.
        content.face = PreviewFace::image;
        // By its contents too: Qt's reader takes a drawing under a picture's name for one.
        if (reader.format().startsWith("svg"))
            readDrawing(path, area, content);
        else
            readImage(reader, area, content);
        return content;
    }
    // Also true for types derived from plain text, such as scripts. Anything else leaves with the
    // info face and no message.
    if (type.inherits(QStringLiteral("text/plain"))) {
        content.face = PreviewFace::text;
        readText(path, content);
    }
    return content;
}
