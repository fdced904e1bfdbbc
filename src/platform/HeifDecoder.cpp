#include "platform/HeifDecoder.h"

#include "platform/ChildProcess.h"
#include "platform/HeifDecoderAnswer.h"
#include "platform/HeifPrimaryPicture.h"
#include "platform/ImageOrientation.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace HeifDecoder {

namespace {

    using Clock = std::chrono::steady_clock;

    constexpr auto heifDecoderName = "corvalent-heif-decoder";

    // The brands of HEIF and AVIF still pictures and of their sequences (whose primary picture is
    // a still one); a video's MP4 brands are none of them.
    bool isHeifBrand(QByteArrayView brand)
    {
        static const QSet<QByteArray> brands { "mif1", "mif2", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx",
            "avif", "avis" };
        return brands.contains(brand.toByteArray());
    }

    // Fills `data` from `fd` until it is full, the writer closes it, or `deadline`; false unless full.
    bool readUntil(int fd, char *data, qint64 length, Clock::time_point deadline, bool &timedOut)
    {
        while (length > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                return false;
            }
            pollfd ready { fd, POLLIN, 0 };
            const int polled = ::poll(&ready, 1, int(std::min<qint64>(left.count() + 1, 60'000)));
            if (polled < 0 && errno != EINTR)
                return false;
            if (polled <= 0)
                continue;
            const ssize_t got = ::read(fd, data, size_t(std::min<qint64>(length, 1 << 20)));
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return false;
            data += got;
            length -= got;
        }
        return true;
    }

    Result failed(Status status)
    {
        Result result;
        result.status = status;
        return result;
    }

    // What the decoder answered, checked before anything is allocated for it: a process that a
    // hostile file took over must not make this one allocate what it likes.
    Result readAnswer(int output, const Request &request, qint64 byteLimit, Clock::time_point deadline)
    {
        bool timedOut = false;
        HeifDecoderAnswer header;
        if (!readUntil(output, reinterpret_cast<char *>(&header), sizeof header, deadline, timedOut))
            return failed(timedOut ? Status::timedOut : Status::undecodable);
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
        if (!readUntil(
                output, reinterpret_cast<char *>(result.image.bits()), result.image.sizeInBytes(), deadline, timedOut))
            return failed(timedOut ? Status::timedOut : Status::undecodable);
        result.status = Status::decoded;
        result.size = QSize(int(header.fullWidth), int(header.fullHeight));
        return result;
    }

    QString existingProgram(const QString &folder)
    {
        const QFileInfo program(folder + QLatin1Char('/') + QLatin1String(heifDecoderName));
        return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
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
    const QString program = request.program.isEmpty() ? installedProgram() : request.program;
    if (program.isEmpty())
        return failed(Status::unavailable);
    qint64 byteLimit = request.byteLimit;
    if (byteLimit <= 0)
        byteLimit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Qt's "no limit" is not one for a decoder fed hostile files: the largest edit then.
    if (byteLimit <= 0)
        byteLimit = qint64(1) << 30;
    const std::optional<HeifPrimaryPicture> boxes = readHeifPrimaryPicture(file.get());
    const quint32 orientation = boxes ? boxes->orientationAfterTransformations() : 1;

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return failed(Status::unavailable);
    UniqueFd output(pipeEnds[0]);
    UniqueFd input(pipeEnds[1]);
    const UniqueFd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const pid_t pid
        = ChildProcess::spawn({ QFile::encodeName(program), QByteArray::number(std::max(0, request.maxPixelSize)),
                                  QByteArray::number(byteLimit) },
            nullptr, { file.get(), input.get(), nothing.get() }, false);
    input.reset();
    if (pid < 0)
        return failed(Status::unavailable);
    Result result = readAnswer(output.get(), request, byteLimit, deadline);
    // Whatever it answered, the process has nothing more to give: one that lingers (or was never
    // going to answer) is ended here, and every one of them is waited for.
    ::kill(pid, SIGKILL);
    ChildProcess::waitForExit(pid);
    if (result.status != Status::decoded)
        return result;
    result.image = uprightImage(result.image, orientation);
    if (orientation >= 5)
        result.size.transpose();
    return result;
}

QString installedProgram()
{
    const QString beside = existingProgram(
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(CORVALENT_LIBEXEC_FROM_BINDIR));
    if (!beside.isEmpty())
        return beside;
    return existingProgram(QStringLiteral(CORVALENT_BUILD_LIBEXEC_DIR));
}

} // namespace HeifDecoder
