#include "views/pane/FilePrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

struct FilePrintingText {
    Q_DECLARE_TR_FUNCTIONS(FilePrinting)
};

// PDF pages are drawn from images at this resolution: sharp on paper, bounded in memory.
constexpr qreal pdfRenderDPI = 150;
constexpr qreal textPointSize = 11;
constexpr qreal textMarginPoints = 28;

const QSet<QString> &textExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("rtf"),
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("json"), QStringLiteral("xml"),
        QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("css"), QStringLiteral("js"), QStringLiteral("ts"), QStringLiteral("swift"),
        QStringLiteral("py"), QStringLiteral("php"), QStringLiteral("sh"), QStringLiteral("log") };
    return extensions;
}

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

std::optional<QList<QImage>> pdfPages(const QString &path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() == 0)
        return std::nullopt;
    QList<QImage> pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels = (points * pdfRenderDPI / 72).toSize().expandedTo(QSize(1, 1));
        QImage image = document.render(page, pixels);
        if (image.isNull())
            return std::nullopt;
        pages << image;
    }
    return pages;
}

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
    if (item.isBrowsableFolder() || (item.isDirectory && !item.isPackage))
        return false;
    const QString extension = extensionOf(item);
    return extension == QLatin1String("pdf") || textExtensions().contains(extension)
        || imageExtensions().contains(extension);
}

std::variant<PrintJob, QString> prepare(const FileItem &item)
{
    const QString path = item.path();
    PrintJob job { item.name, {}, std::nullopt };
    const QString extension = extensionOf(item);
    if (extension == QLatin1String("pdf")) {
        if (std::optional<QList<QImage>> pages = pdfPages(path)) {
            job.pages = std::move(*pages);
            return job;
        }
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (QImage image = reader.read(); !image.isNull()) {
        job.pages << image;
        return job;
    }
    if (!textExtensions().contains(extension)) {
        return FilePrintingText::tr(
            "Printing is available for PDF, image and text files. Open this file in its default app to print it.");
    }
    if (item.size > maximumTextBytes) {
        return FilePrintingText::tr(
            "This text file is too large for Corvalent's built-in print view. Open it in an editor to print it.");
    }
    const auto failure = [&](const QString &reason) {
        return FilePrintingText::tr("Could not prepare %1 for printing: %2").arg(item.name, reason);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    const QByteArray bytes = file.read(maximumTextBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failure(FilePrintingText::tr("The file is not valid UTF-8 text."));
    job.text = std::move(text);
    return job;
}

void render(const PrintJob &job, QPrinter &printer)
{
    printer.setDocName(job.title);
    QPainter painter;
    if (job.text) {
        // The margins are ours: the whole sheet is the painter's, the text laid out inside them at
        // the printer's resolution, one clip of the layout per page.
        printer.setFullPage(true);
        if (!painter.begin(&printer))
            return;
        const qreal margin = textMarginPoints * printer.resolution() / 72;
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF body = QRectF(QPointF(), paper.size()).adjusted(margin, margin, -margin, -margin);
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&printer);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(textPointSize);
        font.setWeight(QFont::Normal);
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setPlainText(*job.text);
        document.setPageSize(body.size());
        for (int page = 0; page < document.pageCount(); ++page) {
            if (page > 0)
                printer.newPage();
            painter.save();
            painter.translate(body.left(), body.top() - page * body.height());
            document.drawContents(&painter, QRectF(0, page * body.height(), body.width(), body.height()));
            painter.restore();
        }
        painter.end();
        return;
    }
    if (!painter.begin(&printer))
        return;
    const QRectF page(QPointF(), printer.pageRect(QPrinter::DevicePixel).size());
    for (qsizetype index = 0; index < job.pages.size(); ++index) {
        if (index > 0)
            printer.newPage();
        drawFitted(painter, job.pages.at(index), page);
    }
    painter.end();
}

DialogRunner printDialog(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](std::shared_ptr<QPrinter> printer, std::function<void()> accepted) {
        auto *dialog = new QPrintDialog(printer.get(), owner ? owner->window() : nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        QObject::connect(dialog, &QDialog::accepted, dialog, [printer, accepted = std::move(accepted)] { accepted(); });
        dialog->open();
    };
}

} // namespace FilePrinting
