/*
 * Sorts clipboard data into one kind of paste. read tries local files, then an image, then a web
 * address, and returns at the first that yields something, so later formats are not even asked
 * for. localFiles and carriesLocalFiles look at the same two file lists, the first collecting
 * every entry and the second stopping at the first hit. Nothing is kept between calls, and null
 * data gives an empty answer throughout.
 */
#include "platform/ClipboardPaste.h"

#include "platform/NativeNames.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

namespace {

// The local ones among other programs' URLs, each as the app names its path (its bytes kept).
QList<QUrl> localFileURLs(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files << QUrl::fromLocalFile(NativeNames::pathOfFileURL(url));
    }
    return files;
}

// GNOME's own list: "copy" or "cut", then one URL per line.
QList<QUrl> gnomeCopiedFiles(const QMimeData &data)
{
    const QList<QByteArray> lines = data.data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
    QList<QUrl> urls;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a list with CRLF line ends.
        const QByteArray line = lines[i].trimmed();
        if (!line.isEmpty())
            urls << QUrl::fromEncoded(line);
    }
    return localFileURLs(urls);
}

QByteArray encodedPNG(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may leave part of a file in the buffer, so the bytes are dropped and empty
    // stands for failure.
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray imageAsPNG(const QMimeData &data)
{
    const QByteArray png = data.data(QStringLiteral("image/png"));
    // PNG bytes are handed on undecoded, so they are not checked here and nothing of the original
    // is lost.
    if (!png.isEmpty())
        return png;
    for (const QString &format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QImage image;
        // A format that does not decode or convert is passed over and the next one offered gets
        // its turn.
        if (image.loadFromData(data.data(format))) {
            if (QByteArray converted = encodedPNG(image); !converted.isEmpty())
                return converted;
        }
    }
    // An image another part of this process put there as a QImage.
    if (data.hasImage())
        return encodedPNG(qvariant_cast<QImage>(data.imageData()));
    return {};
}

} // namespace

QList<QUrl> ClipboardPaste::localFiles(const QMimeData *data)
{
    if (!data)
        return {};
    const QList<QUrl> listed = localFileURLs(data->urls());
    // The GNOME list is read only when the standard one holds no local file; the two are not
    // merged, so a file named in both appears once.
    return listed.isEmpty() ? gnomeCopiedFiles(*data) : listed;
}

bool ClipboardPaste::carriesLocalFiles(const QMimeData *data)
{
    if (!data)
        return false;
    const auto anyLocalFile = [](const QByteArray &list, qsizetype firstLine) {
        qsizetype line = 0;
        for (qsizetype start = 0; start < list.size(); ++line) {
            qsizetype end = list.indexOf('\n', start);
            if (end < 0)
                end = list.size();
            const QByteArray entry = list.mid(start, end - start).trimmed();
            // Moved on before the test, so that each pass makes progress even on an empty line.
            start = end + 1;
            // In a text/uri-list, lines that begin with "#" are comments.
            if (line >= firstLine && !entry.isEmpty() && !entry.startsWith('#')
                && QUrl::fromEncoded(entry).isLocalFile())
                return true;
        }
        return false;
    };
    if (anyLocalFile(data->data(QStringLiteral("text/uri-list")), 0))
        return true;
    // GNOME's list: its first line says "copy" or "cut".
    return anyLocalFile(data->data(QStringLiteral("x-special/gnome-copied-files")), 1);
}

bool ClipboardPaste::marksCut(const QMimeData *data)
{
    if (!data)
        return false;
    const QByteArray gnome = data->data(QStringLiteral("x-special/gnome-copied-files"));
    const QByteArray verb = gnome.left(gnome.indexOf('\n')).trimmed();
    // Either marker is enough.
    return verb == "cut" || data->data(QStringLiteral("application/x-kde-cutselection")).trimmed() == "1";
}

ClipboardPaste ClipboardPaste::read(const QMimeData *data)
{
    ClipboardPaste paste;
    if (!data)
        return paste;
    paste.files = localFiles(data);
    if (!paste.files.isEmpty()) {
        paste.kind = Kind::files;
        paste.isCut = marksCut(data);
        return paste;
    }
    paste.png = imageAsPNG(*data);
    if (!paste.png.isEmpty()) {
        paste.kind = Kind::image;
        return paste;
    }
    if (data->hasText()) {
        const QUrl address(data->text().trimmed(), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        // The host test turns away text such as "https:", which has a scheme but leads nowhere.
        // Other text leaves kind at nothing.
        if (address.isValid() && !address.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            paste.kind = Kind::webAddress;
            paste.address = address;
        }
    }
    return paste;
}
