// The drawing renderer's program: an SVG drawing (plain, or compressed with gzip) on standard
// input, drawn to fit WIDTH x HEIGHT pixels, to standard output as raw pixels. DrawingRenderer runs
// it as a child and ends it when the time is up: Qt SVG's drawing has no point where it could be
// stopped, and a drawing of a few kilobytes can keep it busy for minutes.
// Usage: corvalent-drawing-renderer WIDTH HEIGHT fill|shrink
// Output: four 32-bit numbers in the machine's order (the drawing's own width and height, the
// picture's width and height), then the picture's rows, premultiplied ARGB.
#include "platform/DrawingRenderer.h"
#include "platform/HelperProgramAnswer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <unistd.h>
#include <zlib.h>

namespace {

// Standard input from its start, at most one byte past the limit, so a larger drawing shows.
std::optional<QByteArray> readInput()
{
    QByteArray bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= DrawingRenderer::drawingSizeLimit) {
        const ssize_t got = ::pread(STDIN_FILENO, buffer, sizeof buffer, off_t(bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, qsizetype(got));
    }
    return std::nullopt;
}

// The text of a gzip-compressed drawing (.svgz), at most the size limit of it; none when it is
// damaged or larger.
std::optional<QByteArray> inflated(const QByteArray &compressed)
{
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray text;
    int status = Z_OK;
    while (status == Z_OK && text.size() <= DrawingRenderer::drawingSizeLimit) {
        char output[64 * 1024];
        stream.next_out = reinterpret_cast<Bytef *>(output);
        stream.avail_out = sizeof output;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(output, qsizetype(sizeof output - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || text.size() > DrawingRenderer::drawingSizeLimit)
        return std::nullopt;
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const QSize box(std::atoi(argv[1]), std::atoi(argv[2]));
    const QByteArray mode(argv[3]);
    if (box.isEmpty() || (mode != "fill" && mode != "shrink"))
        return 2;
    // Text in a drawing needs the fonts of an application object; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    std::optional<QByteArray> text = readInput();
    if (text && text->startsWith("\x1f\x8b"))
        text = inflated(*text);
    if (!text)
        return 1;
    QSvgRenderer renderer(*text);
    if (!renderer.isValid())
        return 1;
    const QSize natural = renderer.defaultSize().isEmpty() ? box : renderer.defaultSize();
    const QSize size = mode == "fill" || natural.width() > box.width() || natural.height() > box.height()
        ? natural.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
        : natural;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return 1;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();

    const std::uint32_t header[4] = { std::uint32_t(natural.width()), std::uint32_t(natural.height()),
        std::uint32_t(size.width()), std::uint32_t(size.height()) };
    if (!HelperProgram::writeAnswer(header, sizeof header))
        return 1;
    for (int row = 0; row < image.height(); ++row) {
        if (!HelperProgram::writeAnswer(image.constScanLine(row), size_t(image.width()) * 4))
            return 1;
    }
    return 0;
}
