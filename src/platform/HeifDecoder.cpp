#include "platform/HeifDecoder.h"

#include "platform/HeifDecoderAnswer.h"
#include "platform/HeifPrimaryPicture.h"
#include "platform/HelperProgram.h"
#include "platform/ImageOrientation.h"
#include "platform/UniqueFd.h"

#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <unistd.h>

namespace HeifDecoder {

namespace {

    using Clock = HelperProgram::Clock;

    constexpr auto heifDecoderName = "corvalent-heif-decoder";

    // The brands of HEIF and AVIF still pictures and of their sequences (whose primary picture is
    // a still one); a video's MP4 brands are none of them.
    bool isHeifBrand(QByteArrayView brand)
    {
        static const QSet<QByteArray> brands { "mif1", "mif2", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx",
            "avif", "avis" };
        return brands.contains(brand.toByteArray());
    }

    Result failed(Status status)
    {
        Result result;
        result.status = status;
        return result;
    }

    Result failedRun(const HelperProgram::Run &decoder)
    {
        switch (decoder.failure()) {
        case HelperProgram::Failure::timedOut:
            return failed(Status::timedOut);
        case HelperProgram::Failure::unavailable:
            return failed(Status::unavailable);
        default:
            return failed(Status::undecodable);
        }
    }

    // What the decoder answered, checked before anything is allocated for it: a process that a
    // hostile file took over must not make this one allocate what it likes.
    Result decodedBy(const UniqueFd &file, const Request &request, qint64 byteLimit, Clock::time_point deadline)
    {
        HelperProgram::Run decoder(heifDecoderName, request.program,
            { QByteArray::number(std::max(0, request.maxPixelSize)), QByteArray::number(byteLimit) }, file, deadline);
        HeifDecoderAnswer header;
        if (!decoder.read(&header, sizeof header))
            return failedRun(decoder);
        if (header.magic != HeifDecoderAnswer::expectedMagic)
            return failed(Status::undecodable);
        if (header.status == HeifDecoderAnswer::tooLarge)
            return failed(Status::tooLarge);
        if (header.status != HeifDecoderAnswer::decoded)
            return failed(Status::undecodable);
        const qint64 width = header.width;
        const qint64 height = header.height;
        const bool fits = request.maxPixelSize > 0 ? width <= request.maxPixelSize && height <= request.maxPixelSize
                                                   : width * height * 4 <= byteLimit;
        if (width < 1 || height < 1 || !fits || header.fullWidth < header.width || header.fullHeight < header.height)
            return failed(Status::undecodable);
        Result result;
        result.image
            = QImage(int(width), int(height), header.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
        if (result.image.isNull())
            return failed(Status::tooLarge);
        // Rows of 4-byte pixels are never padded, in the answer or in the image.
        if (!decoder.read(result.image.bits(), result.image.sizeInBytes()))
            return failedRun(decoder);
        result.status = Status::decoded;
        result.size = QSize(int(header.fullWidth), int(header.fullHeight));
        return result;
    }

} // namespace

bool startsAsHeif(int fd)
{
    char head[64];
    ssize_t got = 0;
    do {
        got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 16)
        return false;
    const QByteArrayView bytes(head, got);
    const quint32 boxSize = quint32(quint8(head[0])) << 24 | quint32(quint8(head[1])) << 16
        | quint32(quint8(head[2])) << 8 | quint32(quint8(head[3]));
    if (bytes.sliced(4, 4) != "ftyp" || boxSize < 16)
        return false;
    if (isHeifBrand(bytes.sliced(8, 4)))
        return true;
    // The compatible brands follow the major brand and its version.
    const qsizetype end = std::min<qsizetype>(got, boxSize);
    for (qsizetype offset = 16; offset + 4 <= end; offset += 4) {
        if (isHeifBrand(bytes.sliced(offset, 4)))
            return true;
    }
    return false;
}

Result decode(const UniqueFd &file, const Request &request)
{
    const Clock::time_point deadline = Clock::now() + request.timeLimit;
    qint64 byteLimit = request.byteLimit;
    if (byteLimit <= 0)
        byteLimit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Qt's "no limit" is not one for a decoder fed hostile files: the largest edit then.
    if (byteLimit <= 0)
        byteLimit = qint64(1) << 30;
    const std::optional<HeifPrimaryPicture> boxes = readHeifPrimaryPicture(file.get());
    const quint32 orientation = boxes ? boxes->orientationAfterTransformations() : 1;

    Result result = decodedBy(file, request, byteLimit, deadline);
    if (result.status != Status::decoded)
        return result;
    result.image = uprightImage(result.image, orientation);
    if (orientation >= 5)
        result.size.transpose();
    return result;
}

} // namespace HeifDecoder
