#include "platform/DrawingRenderer.h"

#include "BuildInfo.h"
#include "platform/AppError.h"
#include "platform/ChildProcess.h"
#include "platform/NativeNames.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QMutex>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DrawingRenderer {

namespace {

    constexpr const char *programName = "corvalent-drawing-renderer";

    QMutex folderLock;
    QString chosenFolder;

    // Reads exactly `size` bytes at `offset`; false when the file holds fewer.
    bool readExactly(int fd, char *data, qint64 size, qint64 offset)
    {
        while (size > 0) {
            const ssize_t got = ::pread(fd, data, size_t(size), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            data += got;
            size -= got;
            offset += got;
        }
        return true;
    }

    // The picture the renderer wrote to `output`, when it is whole and fits `box`.
    Result pictureFrom(const UniqueFd &output, QSize box)
    {
        std::uint32_t header[4];
        if (!readExactly(output.get(), reinterpret_cast<char *>(header), sizeof header, 0))
            return {};
        const QSize natural(
            int(std::min<std::uint32_t>(header[0], INT32_MAX)), int(std::min<std::uint32_t>(header[1], INT32_MAX)));
        const QSize size(
            int(std::min<std::uint32_t>(header[2], INT32_MAX)), int(std::min<std::uint32_t>(header[3], INT32_MAX)));
        if (natural.isEmpty() || size.isEmpty() || size.width() > box.width() || size.height() > box.height())
            return {};
        struct stat info { };
        const qint64 pixelBytes = qint64(size.width()) * size.height() * 4;
        if (::fstat(output.get(), &info) != 0 || info.st_size != qint64(sizeof header) + pixelBytes)
            return {};
        // Rows of 32-bit pixels need no padding: the picture is one block.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()
            || !readExactly(output.get(), reinterpret_cast<char *>(image.bits()), pixelBytes, sizeof header))
            return {};
        return { Outcome::drawn, std::move(image), natural, {} };
    }

} // namespace

Result draw(
    const UniqueFd &file, QSize box, Fit fit, std::chrono::steady_clock::time_point deadline, const QString &program)
{
    struct stat info { };
    if (box.isEmpty() || ::fstat(file.get(), &info) != 0 || info.st_size > drawingSizeLimit)
        return {};
    const UniqueFd output(::memfd_create("corvalent-drawing", MFD_CLOEXEC));
    const UniqueFd nothing(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!output.isValid() || !nothing.isValid())
        return { Outcome::unavailable, {}, {}, systemErrorText(errno) };
    // The checked file itself is the renderer's input: a file put in its place meanwhile is never read.
    const pid_t pid = ChildProcess::spawn({ NativeNames::encode(program), QByteArray::number(box.width()),
                                              QByteArray::number(box.height()), fit == Fit::fill ? "fill" : "shrink" },
        nullptr, { file.get(), output.get(), nothing.get() }, false);
    if (pid < 0)
        return { Outcome::unavailable, {}, {}, systemErrorText(-pid) };
    const std::optional<int> status = ChildProcess::waitForExitUntil(pid, deadline);
    if (!status)
        return { Outcome::tooSlow, {}, {}, {} };
    if (*status != 0)
        return {};
    return pictureFrom(output, box);
}

QString installedProgram()
{
    const QMutexLocker locked(&folderLock);
    const QString folder = chosenFolder.isEmpty()
        ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(BuildInfo::helpersFromProgram)
        : chosenFolder;
    return folder + QLatin1Char('/') + QLatin1String(programName);
}

void setProgramFolder(const QString &folder)
{
    const QMutexLocker locked(&folderLock);
    chosenFolder = folder;
}

} // namespace DrawingRenderer
