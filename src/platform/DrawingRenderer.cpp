/*
 * Hands the open drawing to a child process and reads back a header of four numbers, then the
 * pixels, straight into the image returned. The header is checked before any memory is taken on
 * its word. Each bare {} returned is Outcome::unreadable, the default of Result.
 */
#include "platform/DrawingRenderer.h"

#include "platform/HelperProgram.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

namespace DrawingRenderer {

namespace {

    constexpr const char *programName = "corvalent-drawing-renderer";

    Result failedRun(const HelperProgram::Run &renderer)
    {
        switch (renderer.failure()) {
        case HelperProgram::Failure::timedOut:
            return { Outcome::tooSlow, {}, {}, {} };
        case HelperProgram::Failure::unavailable:
            return { Outcome::unavailable, {}, {}, renderer.startError() };
        default:
            return {};
        }
    }

} // namespace

Result draw(
    const UniqueFd &file, QSize box, Fit fit, std::chrono::steady_clock::time_point deadline, const QString &program)
{
    struct stat info { };
    if (box.isEmpty() || ::fstat(file.get(), &info) != 0 || info.st_size > drawingSizeLimit)
        return {};
    HelperProgram::Run renderer(programName, program,
        { QByteArray::number(box.width()), QByteArray::number(box.height()), fit == Fit::fill ? "fill" : "shrink" },
        file, deadline);
    std::uint32_t header[4];
    if (!renderer.read(header, sizeof header))
        return failedRun(renderer);
    const QSize natural(
        int(std::min<std::uint32_t>(header[0], INT32_MAX)), int(std::min<std::uint32_t>(header[1], INT32_MAX)));
    // Capped so that a huge number cannot turn negative as an int: 4294967295 becomes 2147483647
    // and then fails the box test.
    const QSize size(
        int(std::min<std::uint32_t>(header[2], INT32_MAX)), int(std::min<std::uint32_t>(header[3], INT32_MAX)));
    // Holding the picture to the box bounds the allocation: a 256 x 256 box allows at most 262,144
    // bytes.
    if (natural.isEmpty() || size.isEmpty() || size.width() > box.width() || size.height() > box.height())
        return {};
    // Rows of 32-bit pixels need no padding: the picture is one block.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // The child writes width x 4 bytes a row, which adds up to exactly sizeInBytes().
    if (!renderer.read(image.bits(), image.sizeInBytes()))
        return failedRun(renderer);
    return { Outcome::drawn, std::move(image), natural, {} };
}

} // namespace DrawingRenderer
