/*
 * Decodes a PNG from a file descriptor row by row and shrinks it on the way, so the full-size
 * picture is never held in memory. `decode` reads the header, turns down what it can't scale, sets
 * up the buffers and runs the row loop. Each source row is added to per-column sums, which become
 * an output row once the last source row belonging to it is in. A libpng error, a failed read or a
 * passed deadline jumps back to the `setjmp` of the running stage, which returns false, and
 * `decode` makes a `Result` of what `PngSource` recorded.
 */
#include "platform/PngStreamScaler.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace PngStreamScaler {

namespace {

    // What libpng's callbacks reach. libpng reports errors by longjmp, so the two stages that call
    // it (header, rows) hold nothing that needs a destructor; the buffers live in `decode`.
    struct PngSource {
        int fd = -1;
        // The reader's own position: `pread` neither uses nor moves the descriptor's, so decoding
        // starts at byte 0 wherever that stands.
        off_t offset = 0;
        std::chrono::steady_clock::time_point deadline;
        bool timedOut = false;
        // A fixed buffer, so keeping the text allocates nothing that a jump would skip; longer
        // texts are cut at 159 characters.
        char message[160] = {};
        png_structp png = nullptr;
        png_infop info = nullptr;
    };

    [[noreturn]] void onPngError(png_structp png, png_const_charp text)
    {
        auto *source = static_cast<PngSource *>(png_get_error_ptr(png));
        std::snprintf(source->message, sizeof source->message, "%s", text);
        png_longjmp(png, 1);
    }

    // Given to libpng because its default handler would print warnings to stderr.
    void onPngWarning(png_structp, png_const_charp)
    {
    }

    // Called before each read and each row, so both slow input and long decoding are noticed. The
    // flag is set first because `png_error` doesn't return.
    void stopAtDeadline(png_structp png, PngSource &source)
    {
        if (std::chrono::steady_clock::now() < source.deadline)
            return;
        source.timedOut = true;
        png_error(png, "The picture took too long to decode");
    }

    void readPngBytes(png_structp png, png_bytep data, size_t length)
    {
        auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
        stopAtDeadline(png, *source);
        while (length > 0) {
            const ssize_t got = ::pread(source->fd, data, length, source->offset);
            if (got < 0 && errno == EINTR)
                continue;
            // libpng expects the full length or an error, so short reads go round again and an
            // early end of the file is an error.
            if (got <= 0)
                png_error(png, got == 0 ? "The picture ends early" : "The picture could not be read");
            source->offset += got;
            data += got;
            length -= size_t(got);
        }
    }

    // Every row as 8-bit RGBA, whatever the file stores (palette, grey, 16 bits, with or without
    // transparency).
    bool readPngHeader(PngSource &source, png_uint_32 &width, png_uint_32 &height, int &interlace)
    {
        // Each stage sets its own jump target, since jumping into a function that has already
        // returned is undefined.
        if (setjmp(png_jmpbuf(source.png)))
            return false;
        png_read_info(source.png, source.info);
        width = png_get_image_width(source.png, source.info);
        height = png_get_image_height(source.png, source.info);
        interlace = png_get_interlace_type(source.png, source.info);
        png_set_expand(source.png);
        png_set_scale_16(source.png);
        png_set_gray_to_rgb(source.png);
        // Applies only to pictures without alpha, which become fully opaque.
        png_set_add_alpha(source.png, 0xff, PNG_FILLER_AFTER);
        // Makes the row size that `decode` checks reflect the conversions asked for above.
        png_read_update_info(source.png, source.info);
        return true;
    }

    // Box averaging: each output pixel sums the source pixels it covers, colours weighted by their
    // alpha so that transparent pixels lend no colour to their neighbours.
    struct BoxScaling {
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int outWidth = 0;
        int outHeight = 0;
        png_bytep row = nullptr;
        const int *columnOf = nullptr; // the output column of each source column
        const quint32 *columnSpan = nullptr; // the source columns of each output column
        quint64 *sums = nullptr; // per output column: alpha-weighted red, green, blue, then alpha
        uchar *out = nullptr;
        qsizetype outStride = 0;
        quint32 rowsSummed = 0;
    };

    int outputRowOf(const BoxScaling &scaling, png_uint_32 y)
    {
        // Multiplied in 64 bits so the product can't overflow. With 10 rows scaled to 4, rows 0-2
        // go to output row 0, 3-4 to 1, 5-7 to 2 and 8-9 to 3.
        return int(quint64(y) * quint64(scaling.outHeight) / scaling.height);
    }

    void writeOutputRow(BoxScaling &scaling, int outRow)
    {
        uchar *pixel = scaling.out + outRow * scaling.outStride;
        quint64 *sum = scaling.sums;
        for (int column = 0; column < scaling.outWidth; ++column, pixel += 4, sum += 4) {
            // Source pixels in this box. Never 0, because `decode` refuses to enlarge and each
            // output column and row therefore covers at least one source pixel.
            const quint64 count = quint64(scaling.columnSpan[column]) * scaling.rowsSummed;
            const quint64 alpha = sum[3];
            // Halves are added to round to nearest. An opaque red of 200 beside a transparent
            // pixel sums to 51000 with alpha 255: red stays (51000 + 127) / 255 = 200, while alpha
            // becomes (255 + 1) / 2 = 128.
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = alpha == 0 ? 0 : uchar((sum[channel] + alpha / 2) / alpha);
            pixel[3] = uchar((alpha + count / 2) / count);
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
        scaling.rowsSummed = 0;
    }

    void addSourceRow(BoxScaling &scaling, png_uint_32 y)
    {
        const png_byte *pixel = scaling.row;
        for (png_uint_32 x = 0; x < scaling.width; ++x, pixel += 4) {
            quint64 *sum = scaling.sums + 4 * scaling.columnOf[x];
            const quint32 alpha = pixel[3];
            sum[0] += pixel[0] * alpha;
            sum[1] += pixel[1] * alpha;
            sum[2] += pixel[2] * alpha;
            sum[3] += alpha;
        }
        ++scaling.rowsSummed;
        const int outRow = outputRowOf(scaling, y);
        // The output row is complete when the next source row maps to another one: for 10 rows to
        // 4, after rows 2, 4, 7 and 9.
        if (y + 1 == scaling.height || outputRowOf(scaling, y + 1) != outRow)
            writeOutputRow(scaling, outRow);
    }

    bool readPngRows(PngSource &source, BoxScaling &scaling)
    {
        if (setjmp(png_jmpbuf(source.png)))
            return false;
        for (png_uint_32 y = 0; y < scaling.height; ++y) {
            stopAtDeadline(source.png, source);
            png_read_row(source.png, scaling.row, nullptr);
            addSourceRow(scaling, y);
        }
        return true;
    }

    // Frees libpng's structs on every return from `decode`. It refers to the source rather than
    // copying pointers, so an info struct made after it is freed too.
    struct PngReadStruct {
        PngSource &source;
        ~PngReadStruct() { png_destroy_read_struct(&source.png, &source.info, nullptr); }
    };

    Result failure(const char *why)
    {
        return { QImage(), Status::failed, QString::fromUtf8(why) };
    }

    Result failure(const PngSource &source)
    {
        return { QImage(), source.timedOut ? Status::timedOut : Status::failed, QString::fromUtf8(source.message) };
    }

} // namespace

Result decode(int fd, QSize size, std::chrono::steady_clock::time_point deadline)
{
    PngSource source;
    source.fd = fd;
    source.deadline = deadline;
    source.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning);
    if (!source.png)
        return failure("The picture reader could not start");
    const PngReadStruct owned { source };
    source.info = png_create_info_struct(source.png);
    if (!source.info)
        return failure("The picture reader could not start");
    png_set_read_fn(source.png, &source, readPngBytes);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int interlace = PNG_INTERLACE_NONE;
    if (!readPngHeader(source, width, height, interlace))
        return failure(source);
    // Interlaced rows arrive in several passes, which a single run from top to bottom can't
    // average; the caller learns this from a status of its own.
    if (interlace != PNG_INTERLACE_NONE)
        return { QImage(), Status::interlaced, {} };
    // Enlarging would leave output columns or rows without source pixels, and `writeOutputRow`
    // would divide by zero.
    if (size.isEmpty() || png_uint_32(size.width()) > width || png_uint_32(size.height()) > height)
        return failure("The picture is smaller than the size asked for");
    // `addSourceRow` steps 4 bytes per pixel and the row buffer is sized for that, so longer rows
    // would be written past its end.
    if (png_get_rowbytes(source.png, source.info) != size_t(width) * 4)
        return failure("The picture's rows are not in the expected layout");

    QImage image(size, QImage::Format_RGBA8888);
    if (image.isNull())
        return failure("Not enough memory for the picture");
    std::vector<png_byte> row(size_t(width) * 4);
    std::vector<int> columnOf(width);
    std::vector<quint32> columnSpan(size.width());
    // Columns are shared out like rows: 5 columns to 2 map to 0, 0, 0, 1, 1, giving spans of 3 and
    // 2.
    for (png_uint_32 x = 0; x < width; ++x) {
        columnOf[x] = int(quint64(x) * quint64(size.width()) / width);
        ++columnSpan[columnOf[x]];
    }
    // Starts at zero, as the first output row needs; `writeOutputRow` clears it for each later
    // one.
    std::vector<quint64> sums(size_t(size.width()) * 4);
    BoxScaling scaling;
    scaling.width = width;
    scaling.height = height;
    scaling.outWidth = size.width();
    scaling.outHeight = size.height();
    scaling.row = row.data();
    scaling.columnOf = columnOf.data();
    scaling.columnSpan = columnSpan.data();
    scaling.sums = sums.data();
    scaling.out = image.bits();
    scaling.outStride = image.bytesPerLine();
    if (!readPngRows(source, scaling))
        return failure(source);
    return { std::move(image), Status::decoded, {} };
}

} // namespace PngStreamScaler
