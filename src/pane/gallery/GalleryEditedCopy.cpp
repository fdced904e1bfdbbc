/*
 * Makes a new picture file from a gallery picture and its edits. The source is decoded together
 * with its orientation code, `renderEditedImage` applies that code and the edits, and the result
 * is encoded into a `QSaveFile` that takes the destination's place on commit. The blocking work
 * reports failure as false or a null image, and the coroutine at the end runs it in the background
 * and turns false into an `AppError`. The naming helpers and the refusal text serve the choice of
 * destination before that.
 */
#include "pane/gallery/GalleryEditedCopy.h"

#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/FileAccess.h"
#include "platform/HeifDecoder.h"
#include "platform/ImageAllocationLimit.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <functional>

#include <sys/stat.h>

namespace {

// False when either path cannot be examined, so a destination that does not exist yet counts as a
// different file. Two hard links to one file compare equal although their paths differ.
bool isSameFile(const QString &first, const QString &second)
{
    struct stat a { };
    struct stat b { };
    return ::stat(QFile::encodeName(first).constData(), &a) == 0
        && ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The EXIF orientation code of what Qt read from the file's tag.
quint32 orientationCode(QImageIOHandler::Transformations transformation)
{
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

QImage readFullResolution(const QString &source, quint32 &orientation)
{
    // Held until the function returns, so it covers both the HEIF decode and Qt's reader.
    const RaisedImageAllocationLimit limit(editedImageAllocationLimitMB);
    try {
        // Only a regular file is opened: a pipe named like a picture would hold the save for ever.
        const UniqueFd file = FileAccess::openForReading(source);
        if (HeifDecoder::startsAsHeif(file.get())) {
            // Decoded upright: the orientation is already in its pixels.
            orientation = 1;
            return HeifDecoder::decode(file, { 0, editedImageDecodeTimeLimit, 0, {} }).image;
        }
        QFile device;
        // `file` keeps ownership of the descriptor. Without `DontCloseHandle` the `QFile` would
        // close it too, and it would be closed twice.
        if (!device.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return {};
        QImageReader reader(&device);
        reader.setDecideFormatFromContent(true);
        // The pixels are read as stored and the tag goes out through `orientation`. If Qt turned
        // them here as well, `renderEditedImage` would turn the picture a second time.
        reader.setAutoTransform(false);
        orientation = orientationCode(reader.transformation());
        return reader.read();
    } catch (const AppError &) {
        return {};
    }
}

std::function<bool()> writer(
    const QString &source, const QString &destination, const GalleryImageEdits &edits, bool mayReplace)
{
    return
        [source, destination, edits, mayReplace] { return writeEditedImage(source, destination, edits, mayReplace); };
}

} // namespace

QString proposedEditedImageName(const QString &sourceName)
{
    // The extra 1 removes the dot: "holiday.png" loses four characters and becomes
    // "holiday-edited.jpg".
    const QString extension = PathNames::extension(sourceName);
    const QString base = extension.isEmpty() ? sourceName : sourceName.chopped(extension.size() + 1);
    return base + QStringLiteral("-edited.jpg");
}

QString editedImagePath(const QString &path, EditedImageFormat chosen)
{
    const QString extension = PathNames::extension(PathNames::lastComponent(path)).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png"))
        return path;
    // The extension is added, not swapped: "shot.webp" with JPEG chosen becomes "shot.webp.jpg".
    return path + (chosen == EditedImageFormat::png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

QString editedImageDestinationRefusal(const QString &source, const QString &destination)
{
    if (!isSameFile(source, destination))
        return {};
    return QCoreApplication::translate(
        "GalleryEditedCopy", "The edited copy cannot replace “%1”, the picture it is made from. Choose another name.")
        .arg(PathNames::lastComponent(destination));
}

bool writeEditedImage(
    const QString &source, const QString &destination, const GalleryImageEdits &edits, bool mayReplace)
{
    // The dialog lets the user pick any file, the source among them: an edit never replaces it.
    if (isSameFile(source, destination))
        return false;
    // `lstat` does not follow links, so a symbolic link whose target is gone still counts as an
    // existing file.
    struct stat existing { };
    if (!mayReplace && ::lstat(QFile::encodeName(destination).constData(), &existing) == 0)
        return false;
    quint32 orientation = 1;
    const QImage image = readFullResolution(source, orientation);
    // A source that could not be decoded arrives as a null image and stays null here, so the next
    // test catches both a failed read and an empty crop.
    const QImage rendered = renderEditedImage(image, edits, true, orientation);
    if (rendered.isNull())
        return false;
    const bool png = PathNames::extension(PathNames::lastComponent(destination)).toLower() == QLatin1String("png");
    // The data goes to a temporary file until `commit`, so an existing destination keeps its
    // content if encoding fails.
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter encoder(&file, png ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg"));
    if (!png)
        encoder.setQuality(editedImageJPEGQuality);
    if (!encoder.write(rendered)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QCoro::Task<> saveEditedImage(QString source, QString destination, GalleryImageEdits edits, bool mayReplace)
{
    const bool written = co_await awaitDetached(writer(source, destination, edits, mayReplace));
    if (!written)
        throw AppError(QCoreApplication::translate("GalleryEditedCopy", "Could not save edited image"));
}
