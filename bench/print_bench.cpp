// Printing a long PDF through the pane's print path (the check before the dialog, then the pages
// drawn into the printer) with the printer writing a PDF file, and how much resident memory the
// process needed above its idle figure while it did. Prints "<idle MiB> <peak above idle MiB>
// <seconds>".
//
//   print_bench --make PDF PAGES   writes a PDF of PAGES A4 pages to print
//   print_bench PDF OUTPUT         prints PDF into OUTPUT
#include "BenchMain.h"
#include "core/FileItem.h"
#include "views/pane/FilePrinting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cstdio>
#include <variant>

namespace {

// A /proc/self/status figure ("VmRSS", "VmHWM") in bytes.
qint64 memoryFigure(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Pages of text and shapes, as a manual has them.
bool makeDocument(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Sans"), 14));
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 300 + line * 80,
                QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog.")
                    .arg(page + 1)
                    .arg(line + 1));
        painter.fillRect(QRect(200, 3000, 2000, 400), QColor::fromHsv(page * 7 % 360, 160, 220));
    }
    return painter.end();
}

int measure(const QStringList &arguments)
{
    if (arguments[0] == QLatin1String("--make"))
        return arguments.size() > 2 && makeDocument(arguments[1], arguments[2].toInt()) ? 0 : 1;
    const qint64 idle = memoryFigure("VmRSS");
    QElapsedTimer timer;
    timer.start();
    std::variant<FilePrinting::PrintJob, QString> prepared = FilePrinting::prepare(FileItem::local(arguments[0]));
    if (const QString *failure = std::get_if<QString>(&prepared)) {
        std::fprintf(stderr, "%s\n", qPrintable(*failure));
        return 1;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(arguments[1]);
    if (const std::optional<QString> failure
        = FilePrinting::render(std::get<FilePrinting::PrintJob>(prepared), printer)) {
        std::fprintf(stderr, "%s\n", qPrintable(*failure));
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = memoryFigure("VmHWM");
    constexpr double mebibyte = 1024.0 * 1024.0;
    std::printf("%.1f %.1f %.3f\n", double(idle) / mebibyte, double(peak - idle) / mebibyte, seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "print_bench PDF OUTPUT | print_bench --make PDF PAGES", measure);
}
