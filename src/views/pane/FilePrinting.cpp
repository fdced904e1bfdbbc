/*
 * Turns a file into something a printer can draw and then draws it. A cheap test by kind and
 * extension says whether to offer printing at all. Preparation opens the file once and yields
 * either a job, holding an open PDF, a decoded picture or decoded text, or a message to show.
 * Rendering then takes that job and a printer and paints the pages. The dialog runner sits between
 * the two: it configures the printer and calls back once the user accepts.
 */
#include "views/pane/FilePrinting.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/ThumbnailMaker.h"
#include "views/common/ModalSheet.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QStringDecoder>
#include <QTextDocument>

#include <unistd.h>

namespace {

// Gives the free functions below a translation context, since they have no class whose tr they
// could use.
struct FilePrintingText {
    Q_DECLARE_TR_FUNCTIONS(FilePrinting)
};

// PDF pages are drawn from images at this resolution: sharp on paper, one page in memory at a time.
constexpr qreal pdfRenderDPI = 150;
constexpr qreal textPointSize = 11;
constexpr qreal textMarginPoints = 28;

// Used both to offer printing and, in prepare, to decide whether bytes may be read as text.
// Entries must be lower case, because extensionOf lowers what it is compared with.
const QSet<QString> &textExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("rtf"),
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("json"), QStringLiteral("xml"),
        QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("css"), QStringLiteral("js"), QStringLiteral("ts"), QStringLiteral("swift"),
        QStringLiteral("py"), QStringLiteral("php"), QStringLiteral("sh"), QStringLiteral("log") };
    return extensions;
}

// Only isPrintable consults this; prepare finds out whether a picture can be made by trying.
const QSet<QString> &imageExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("png"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp") };
    return extensions;
}

QString extensionOf(const FileItem &item)
{
    return item.pathExtension().toLower();
}

// A document without pages counts as a failed load, so a job never starts with nothing to draw.
bool loadPDF(QPdfDocument &document, const UniqueFd &file)
{
    return document.load(FileAccess::pathOfOpenFile(file)) == QPdfDocument::Error::None && document.pageCount() > 0;
}

// Reads until the limit or the end of the file, looping because one read may return less than
// asked. The buffer is allocated at the full limit first, then cut to what arrived. Read errors
// pass through to the caller.
QByteArray readUpTo(const UniqueFd &file, qsizetype limit, const QString &path)
{
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype count = 0;
    while (count < limit) {
        const std::size_t read = FileAccess::readChunk(file, bytes.data() + count, limit - count, path);
        if (read == 0)
            break;
        count += qsizetype(read);
    }
    bytes.truncate(count);
    return bytes;
}

// Scales up or down to the largest size that fits, centred across and aligned to the top. A 100 x
// 280 image on a 1000 x 1400 page becomes 500 x 1400, starting 250 from the left.
void drawFitted(QPainter &painter, const QImage &image, const QRectF &page)
{
    QSizeF size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.topLeft() + QPointF((page.width() - size.width()) / 2, 0), size);
    painter.drawImage(target, image);
}

} // namespace

namespace FilePrinting {

bool isPrintable(const FileItem &item)
{
    // Plain directories are refused whatever their extension; a package that is not browsable goes
    // on to the extension test.
    if (item.isBrowsableFolder() || (item.isDirectory && !item.isPackage))
        return false;
    const QString extension = extensionOf(item);
    return extension == QLatin1String("pdf") || textExtensions().contains(extension)
        || imageExtensions().contains(extension);
}

std::variant<PrintJob, QString> prepare(const FileItem &item)
{
    const QString path = item.path();
    const auto failure = [&](const QString &reason) {
        return FilePrintingText::tr("Could not prepare %1 for printing: %2").arg(item.name, reason);
    };
    auto file = std::make_shared<UniqueFd>();
    try {
        *file = FileAccess::openForReading(path);
    } catch (const AppError &error) {
        return failure(error.message());
    }
    PrintJob job { item.name, {}, std::nullopt, std::nullopt };
    const QString extension = extensionOf(item);
    if (extension == QLatin1String("pdf")) {
        // This load is only a check. A PDF that fails it falls through to the picture attempt
        // instead of ending here.
        QPdfDocument document;
        if (loadPDF(document, *file)) {
            // The job takes over the open descriptor, because render loads the document again from
            // it.
            job.pdf = std::move(file);
            return job;
        }
    }
    ThumbnailMaker::Tools tools;
    tools.pictureTimeLimit = pictureTimeLimit;
    ThumbnailMaker::Result picture
        = ThumbnailMaker::makePicture(*file, { QSize(picturePixelSize, picturePixelSize) }, tools);
    if (picture.outcome == ThumbnailMaker::Outcome::made) {
        job.image = std::move(picture.thumbnail.image);
        return job;
    }
    if (!textExtensions().contains(extension)) {
        return FilePrintingText::tr(
            "Printing is available for PDF, image and text files. Open this file in its default app to print it.");
    }
    // The picture's readers moved the descriptor's offset: the text starts at the file's start.
    ::lseek(file->get(), 0, SEEK_SET);
    QByteArray bytes;
    try {
        // One byte past the limit tells a file of exactly the limit from a longer one.
        bytes = readUpTo(*file, maximumTextBytes + 1, path);
    } catch (const AppError &error) {
        return failure(error.message());
    }
    if (bytes.size() > maximumTextBytes) {
        return FilePrintingText::tr(
            "This text file is too large for Corvalent's built-in print view. Open it in an editor to print it.");
    }
    // Stateless makes a sequence cut off at the end of the bytes an error instead of state kept
    // for a next call. The conversion to QString runs the decoder, so hasError means something
    // only after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failure(FilePrintingText::tr("The file is not valid UTF-8 text."));
    job.text = std::move(text);
    return job;
}

// Returns nothing on success and a message on failure. Text is tested for presence, so an empty
// text file still takes the text branch.
std::optional<QString> render(const PrintJob &job, QPrinter &printer)
{
    printer.setDocName(job.title);
    const auto failure = [&] { return FilePrintingText::tr("Could not print %1.").arg(job.title); };
    QPainter painter;
    if (job.text) {
        // The margins are ours: the whole sheet is the painter's, the text laid out inside them at
        // the printer's resolution, one clip of the layout per page.
        printer.setFullPage(true);
        if (!painter.begin(&printer))
            return failure();
        // Points to device pixels: at 600 dpi, 28 * 600 / 72 is about 233.
        const qreal margin = textMarginPoints * printer.resolution() / 72;
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF body = QRectF(QPointF(), paper.size()).adjusted(margin, margin, -margin, -margin);
        QTextDocument document;
        // Makes point sizes resolve at the printer's resolution; at screen resolution the text
        // would come out tiny on paper.
        document.documentLayout()->setPaintDevice(&printer);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(textPointSize);
        font.setWeight(QFont::Normal);
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setPlainText(*job.text);
        // The page size is what splits the layout into pages, so it must be set before pageCount
        // is read.
        document.setPageSize(body.size());
        for (int page = 0; page < document.pageCount(); ++page) {
            if (page > 0)
                printer.newPage();
            painter.save();
            // Moves this page's slice up to the top margin: with a body 1000 high starting at 100,
            // page index 2 shifts by -1900, so layout position 2000 lands at 100.
            painter.translate(body.left(), body.top() - page * body.height());
            document.drawContents(&painter, QRectF(0, page * body.height(), body.width(), body.height()));
            painter.restore();
        }
        return painter.end() ? std::nullopt : std::optional(failure());
    }
    QPdfDocument document;
    // Loaded before the painter begins, so an unreadable PDF starts no print job.
    if (job.pdf && !loadPDF(document, *job.pdf))
        return failure();
    if (!painter.begin(&printer))
        return failure();
    const QRectF sheet(QPointF(), printer.pageRect(QPrinter::DevicePixel).size());
    if (job.image)
        drawFitted(painter, *job.image, sheet);
    for (int page = 0; job.pdf && page < document.pageCount(); ++page) {
        // A 612 x 792 point page becomes 1275 x 1650 pixels. The lower bound keeps a tiny page
        // from rounding to an empty image.
        const QSize pixels = (document.pagePointSize(page) * pdfRenderDPI / 72).toSize().expandedTo(QSize(1, 1));
        const QImage image = document.render(page, pixels);
        if (image.isNull()) {
            painter.end();
            return failure();
        }
        // Beginning the painter already opened the first page; a break before it would print a
        // blank sheet.
        if (page > 0)
            printer.newPage();
        drawFitted(painter, image, sheet);
    }
    return painter.end() ? std::nullopt : std::optional(failure());
}

DialogRunner printDialog(QWidget *parent)
{
    // The runner may outlive the widget; the dialog then opens without a parent.
    QPointer<QWidget> owner(parent);
    return [owner](std::shared_ptr<QPrinter> printer, std::function<void()> accepted) {
        auto *dialog = new QPrintDialog(printer.get(), owner ? owner->window() : nullptr);
        // The dialog holds only a raw printer pointer, so the connection's copy keeps the printer
        // alive as long as the dialog. Cancelling calls nothing.
        QObject::connect(dialog, &QDialog::accepted, dialog, [printer, accepted = std::move(accepted)] { accepted(); });
        ModalSheet::open(*dialog);
    };
}

} // namespace FilePrinting
