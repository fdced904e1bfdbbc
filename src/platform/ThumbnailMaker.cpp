/*
 * Turns a file that is already open into one image of at most the asked size, or into an error
 * text with an outcome that says whether trying again makes sense. The extension picks the route
 * for a thumbnail, and the picture route then looks at the content, so it may pass the file on to
 * the HEIF or the SVG route. Pictures, drawings and pages share one deadline, fixed on entry and
 * handed down; a video has its own limit, counted from the start of its child process. The routes
 * work on the caller's descriptor and leave it open. The outcome matters to the cache:
 * ThumbnailService marks an undecodable file as failed, but not an interrupted or unsupported one.
 */
#include "platform/ThumbnailMaker.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ChildProcess.h"
#include "platform/DrawingRenderer.h"
#include "platform/FileAccess.h"
#include "platform/HeifDecoder.h"
#include "platform/HeifPrimaryPicture.h"
#include "platform/MediaContainer.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/PngStreamScaler.h"
#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QSet>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace ThumbnailMaker {

namespace {

    enum class Kind { none, picture, vector, pdf, video };

    // Lower case, because kindOf lowers the extension before it looks here.
    const QSet<QString> videoExtensions { QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
        QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("ogv"), QStringLiteral("wmv"), QStringLiteral("flv"),
        QStringLiteral("3gp") };

    const QSet<QString> &pictureExtensions()
    {
        // Built on the first call and then kept; C++ makes this initialisation safe when several
        // pool threads arrive together.
        static const QSet<QString> extensions = [] {
            // The HEIF decoder's, beside the formats Qt reads.
            QSet<QString> names { QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif") };
            // The list depends on the image plug-ins installed, so the same name can be a picture
            // on one machine and have no kind on another.
            for (const QByteArray &format : QImageReader::supportedImageFormats())
                names.insert(QString::fromLatin1(format).toLower());
            // Drawings and PDF have routes of their own, and an installed plug-in may list them
            // here as well.
            names.remove(QStringLiteral("svg"));
            names.remove(QStringLiteral("svgz"));
            names.remove(QStringLiteral("pdf"));
            return names;
        }();
        return extensions;
    }

    // Goes by the name alone and ignores case: "PLAN.SVG" is a vector. A name without an extension
    // has no kind.
    Kind kindOf(const QString &path)
    {
        const QString extension = PathNames::extension(path).toLower();
        if (extension == QLatin1String("svg") || extension == QLatin1String("svgz"))
            return Kind::vector;
        if (extension == QLatin1String("pdf"))
            return Kind::pdf;
        if (videoExtensions.contains(extension))
            return Kind::video;
        if (!extension.isEmpty() && pictureExtensions().contains(extension))
            return Kind::picture;
        return Kind::none;
    }

    Result madeFrom(QImage image)
    {
        return { { std::move(image), {} }, Outcome::made };
    }

    // The image stays null, which is how callers that look only at the thumbnail recognise a
    // failure.
    Result failed(Outcome outcome, QString why)
    {
        return { Thumbnail::failure(std::move(why)), outcome };
    }

    QSize square(int pixelSize)
    {
        return QSize(pixelSize, pixelSize);
    }

    // The size `fit` gives a picture of `size`: smaller, or its own.
    QSize fitted(QSize size, const PictureFit &fit)
    {
        // Whole-number scaling can bring a thin side to 0: 4000x3 in a 256x256 box gives 256x0,
        // which is raised to 256x1.
        const QSize target = size.scaled(fit.box, fit.mode).expandedTo(QSize(1, 1));
        // Pictures are only ever shrunk. In a 256x256 box 4000x3000 becomes 256x192, while 100x50
        // would grow to 256x128 and so keeps its own size.
        return target.width() < size.width() || target.height() < size.height() ? target : size;
    }

    using Clock = std::chrono::steady_clock;

    // A file whose reads fail once the decode's time is up. Every decoder here reads as it goes
    // (Qt's image readers, PDFium's page loads), so it stops at its next read.
    class DeadlineFile : public QFile {
    public:
        explicit DeadlineFile(Clock::time_point deadline)
            : m_deadline(deadline)
        {
        }

        // Asks the clock too: a decoder that ran past the deadline between two reads is late even
        // though no read was refused.
        bool expired() const { return m_expired || Clock::now() >= m_deadline; }

        // A reader may take a failed read short of the end for data still to come, and wait for it.
        bool atEnd() const override { return m_expired || QFile::atEnd(); }

    protected:
        // Returning -1 is QIODevice's way to report an error. The steady clock does not run
        // backwards, so once one read is refused the later ones are too.
        qint64 readData(char *data, qint64 maxSize) override
        {
            if (Clock::now() >= m_deadline) {
                m_expired = true;
                return -1;
            }
            return QFile::readData(data, maxSize);
        }

    private:
        Clock::time_point m_deadline;
        bool m_expired = false;
    };

    // Undecodable rather than interrupted: the same file would probably use up the whole limit
    // again, so the service marks it and leaves it alone until it changes.
    Result tooSlow()
    {
        return failed(Outcome::undecodable, QStringLiteral("The file took too long to decode"));
    }

    // Declared ahead because makePicture, defined first, hands over drawings that it recognises by
    // content.
    Result makeVector(const UniqueFd &file, QSize box, Clock::time_point deadline, const Tools &tools);

    // The HEIF decoder scales to a longer side. Which way round the file turns its picture is known
    // only once it is decoded, so a cover's side holds for the picture either way; the little
    // it gives too much is taken off afterwards.
    int heifPixelSize(const UniqueFd &file, const PictureFit &fit)
    {
        int side = std::max(fit.box.width(), fit.box.height());
        // Inside a box, the picture's longer side cannot exceed the box's longer side, whichever
        // way round it is.
        if (fit.mode == Qt::KeepAspectRatio)
            return side;
        const std::optional<HeifPrimaryPicture> stored = readHeifPrimaryPicture(file.get());
        if (!stored || stored->size.isEmpty())
            return side;
        // Covering a 300x200 box, a stored 4000x3000 needs 300x225 upright but 300x400 if turned,
        // so the side asked for is 400. If it turns out upright, the decoded 400x300 is then cut
        // down to 300x225.
        for (const QSize size : { stored->size, stored->size.transposed() }) {
            const QSize covering = size.scaled(fit.box, Qt::KeepAspectRatioByExpanding);
            side = std::max({ side, covering.width(), covering.height() });
        }
        return side;
    }

    Result makeHeifPicture(const UniqueFd &file, const PictureFit &fit, Clock::time_point deadline, const Tools &tools)
    {
        // What remains of the shared limit, not a fresh one, since recognising the file has
        // already used some of it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        HeifDecoder::Result decoded
            = HeifDecoder::decode(file, { heifPixelSize(file, fit), left, 0, tools.heifDecoder });
        switch (decoded.status) {
        case HeifDecoder::Status::decoded: {
            // Measured on the decoded image, which has its final orientation. The target already
            // keeps the proportions, so scaling can ignore the aspect ratio and hit it exactly.
            const QSize target = fitted(decoded.image.size(), fit);
            if (target != decoded.image.size())
                return madeFrom(decoded.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            return madeFrom(std::move(decoded.image));
        }
        case HeifDecoder::Status::timedOut:
            return tooSlow();
        case HeifDecoder::Status::tooLarge:
            return failed(Outcome::undecodable, QStringLiteral("The picture is too large to decode"));
        case HeifDecoder::Status::undecodable:
            return failed(Outcome::undecodable, QStringLiteral("Not a readable HEIF picture"));
        case HeifDecoder::Status::unavailable:
            break;
        }
        // The fault lies with the helper, not the file, so no failure mark is left and the picture
        // gets another chance.
        return failed(Outcome::interrupted, QStringLiteral("The HEIF decoder could not be started"));
    }

    // Tries the routes in order: HEIF, SVG, the streaming PNG scaler for a large PNG, then Qt's
    // reader for the rest. Each takes the same descriptor.
    Result makePicture(const UniqueFd &file, const PictureFit &fit, Clock::time_point deadline, const Tools &tools)
    {
        // By content, as below: Qt reads no HEIF, and phones' exports carry either name.
        if (HeifDecoder::startsAsHeif(file.get()))
            return makeHeifPicture(file, fit, deadline, tools);
        DeadlineFile device(deadline);
        // DontCloseHandle leaves the descriptor with the caller's UniqueFd; otherwise it would be
        // closed twice.
        if (!device.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return failed(Outcome::undecodable, device.errorString());
        QImageReader reader(&device);
        // By content: a picture saved under another format's extension is common (downloads, exports).
        reader.setDecideFormatFromContent(true);
        // Affects only what read() returns; size() still reports the picture as stored.
        reader.setAutoTransform(true);
        // Qt's SVG reader would draw in this process, where nothing stops the drawing.
        if (reader.format().startsWith("svg"))
            return makeVector(file, fit.box, deadline, tools);
        const QSize stored = reader.size();
        // Asked before the size is judged, or a header read refused for lateness would be reported
        // as a damaged file.
        if (device.expired())
            return tooSlow();
        if (!stored.isValid())
            return failed(Outcome::undecodable, reader.errorString());
        // The reader scales in the file's orientation and turns the picture upright afterwards.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // The 90-degree flag is also part of the 270-degree value, so both quarter turns swap the
        // sides, while a half turn or a mirroring does not.
        const QSize shown = turned ? stored.transposed() : stored;
        if (const QSize target = fitted(shown, fit); target != shown) {
            // Qt's PNG reader decodes the whole picture before scaling it: a large one (16 bits a
            // channel above all) would pass its allocation limit or hold a worker's memory.
            if (reader.format() == "png" && reader.transformation() == QImageIOHandler::TransformationNone) {
                // The scaler is given only the upright target, so a PNG with an orientation stays
                // with Qt's reader, which turns it.
                PngStreamScaler::Result scaled = PngStreamScaler::decode(file.get(), target, deadline);
                if (scaled.status == PngStreamScaler::Status::decoded)
                    return madeFrom(std::move(scaled.image));
                if (scaled.status == PngStreamScaler::Status::timedOut)
                    return tooSlow();
                // Any other status falls through to Qt's reader below.
                if (scaled.status == PngStreamScaler::Status::failed)
                    return failed(Outcome::undecodable, scaled.error);
            }
            // Turned back into the file's orientation: stored 4000x3000 with a quarter turn shows
            // as 3000x4000, fits 256x256 as 192x256, and is asked for as 256x192.
            reader.setScaledSize(turned ? target.transposed() : target);
        }
        QImage image = reader.read();
        // Some readers finish a picture whose data stopped coming (JPEG fills in the rest).
        if (device.expired())
            return tooSlow();
        if (image.isNull())
            return failed(Outcome::undecodable, reader.errorString());
        return madeFrom(std::move(image));
    }

    // Takes only the box, not the mode of a PictureFit, so a drawing met in makePicture is drawn
    // the same way whether the caller wanted it inside the box or covering it.
    Result makeVector(const UniqueFd &file, QSize box, Clock::time_point deadline, const Tools &tools)
    {
        const DrawingRenderer::Result drawn
            = DrawingRenderer::draw(file, box, DrawingRenderer::Fit::fill, deadline, tools.drawingRenderer);
        switch (drawn.outcome) {
        case DrawingRenderer::Outcome::drawn:
            return madeFrom(drawn.image);
        case DrawingRenderer::Outcome::tooSlow:
            return tooSlow();
        // A renderer that cannot run says nothing about the drawing, so the file stays unmarked.
        case DrawingRenderer::Outcome::unavailable:
            return failed(Outcome::interrupted, drawn.error);
        case DrawingRenderer::Outcome::unreadable:
            break;
        }
        return failed(Outcome::undecodable, QStringLiteral("Not a readable SVG drawing"));
    }

    Result makePage(const UniqueFd &file, int pixelSize, Clock::time_point deadline)
    {
        // Declared before the document, so destroyed after it: the document goes on reading from
        // the device while pages are loaded and does not own it.
        DeadlineFile device(deadline);
        if (!device.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return failed(Outcome::undecodable, device.errorString());
        QPdfDocument document(nullptr);
        document.load(&device);
        // A document that asks for a password ends here too, as none is supplied.
        if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
            return failed(Outcome::undecodable, QStringLiteral("Not a readable PDF document"));
        const QSizeF page = document.pagePointSize(0);
        if (page.isEmpty())
            return failed(Outcome::undecodable, QStringLiteral("The first page has no size"));
        // Page sizes are in points and only their proportions count: A4, about 595x842, becomes
        // 181x256 for 256 pixels. Unlike a picture, a small page is enlarged.
        const QSize size = page.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
        const QImage rendered = document.render(0, size);
        // A page whose reads were cut off may still come back as an image with parts missing, so
        // lateness is checked before the result is used.
        if (device.expired())
            return tooSlow();
        if (rendered.isNull())
            return failed(Outcome::undecodable, QStringLiteral("The first page could not be drawn"));
        // A page is paper: what the document leaves transparent shows white.
        QImage image(rendered.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(0, 0, rendered);
        // Ended before the image is moved away, because an active painter still refers to it.
        painter.end();
        return madeFrom(std::move(image));
    }

    // Lets the external thumbnailer write a PNG into a folder made for this request, then reads it
    // back. The picture deadline plays no part here.
    Result makeVideoFrame(const UniqueFd &file, int pixelSize, const Tools &tools)
    {
        // Checked by content first, so a file that merely bears a video's name does not start a
        // process.
        if (!MediaContainer::startsAsVideo(file))
            return failed(Outcome::undecodable, QStringLiteral("Not a video container"));
        QString folder;
        try {
            folder = AppPaths::makeRequestFolder(AppPaths::privateTempBase());
        } catch (const AppError &error) {
            // Having no temporary folder is a passing trouble of the system, not a property of the
            // video.
            return failed(Outcome::interrupted, error.message());
        }
        const QString output = folder + QStringLiteral("/frame.png");
        // Open for reading and writing, so one descriptor can serve as both the child's output and
        // its error stream.
        const UniqueFd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
        // The checked file itself, as standard input, named by an absolute path: a file put in its
        // place meanwhile never reaches the decoder, and the name is never read as a protocol.
        const pid_t pid
            = ChildProcess::spawn({ NativeNames::encode(tools.videoThumbnailer), "-i", "/proc/self/fd/0", "-o",
                                      NativeNames::encode(output), "-s", QByteArray::number(pixelSize), "-c", "png" },
                nullptr, { file.get(), nothing.get(), nothing.get() }, false);
        // A negative pid is a negated error number and there is no child to wait for. The status
        // is empty in that case as well as on a timeout, which is why the pid is tested first
        // below.
        const std::optional<int> status
            = pid < 0 ? std::nullopt : ChildProcess::waitForExitUntil(pid, Clock::now() + tools.videoTimeLimit);
        Result result;
        if (pid < 0) {
            result = failed(Outcome::interrupted, systemErrorText(-pid));
        } else if (!status) {
            // Unlike tooSlow(), this counts as interrupted: a video over its limit gets no failure
            // mark and may be tried again.
            result = failed(Outcome::interrupted, QStringLiteral("The video thumbnailer took too long"));
        } else if (*status != 0) {
            result = failed(Outcome::undecodable, QStringLiteral("The video could not be read"));
        } else {
            // Loaded completely here, before the folder goes. The size is checked again rather
            // than taken on trust: for 256 pixels, a 455x256 frame would be reduced to 256x144.
            QImage frame(output, "png");
            if (frame.isNull())
                result = failed(Outcome::undecodable, QStringLiteral("The video thumbnailer gave no picture"));
            else if (frame.width() > pixelSize || frame.height() > pixelSize)
                result = madeFrom(frame.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            else
                result = madeFrom(std::move(frame));
        }
        // The branches above set the result instead of returning, so the folder is removed after a
        // failure as well.
        QDir(folder).removeRecursively();
        return result;
    }

} // namespace

// Does not open the file, so it is cheap enough to ask per tile. A video counts even when no
// thumbnailer is set; make() then answers unsupported.
bool hasThumbnailKind(const QString &path)
{
    return kindOf(path) != Kind::none;
}

// The path serves only to choose the route; the data comes from `file`, which must be that same
// file.
Result make(const QString &path, const UniqueFd &file, int pixelSize, const Tools &tools)
{
    if (pixelSize < 1)
        return failed(Outcome::unsupported, QStringLiteral("A thumbnail needs a size"));
    // Fixed once here, so that recognising, decoding and any handing over between routes share one
    // limit.
    const Clock::time_point deadline = Clock::now() + tools.pictureTimeLimit;
    switch (kindOf(path)) {
    case Kind::picture:
        return makePicture(file, { square(pixelSize) }, deadline, tools);
    case Kind::vector:
        return makeVector(file, square(pixelSize), deadline, tools);
    case Kind::pdf:
        return makePage(file, pixelSize, deadline);
    case Kind::video:
        // Leaves the switch for the unsupported answer, which the service does not mark, so videos
        // get thumbnails once a tool is set.
        if (tools.videoThumbnailer.isEmpty())
            break;
        return makeVideoFrame(file, pixelSize, tools);
    case Kind::none:
        break;
    }
    return failed(Outcome::unsupported, QStringLiteral("This kind of file has no thumbnail"));
}

Result makePicture(const UniqueFd &file, const PictureFit &fit, const Tools &tools)
{
    // Also true when just one side is zero or negative; the scaling further down needs both.
    if (fit.box.isEmpty())
        return failed(Outcome::unsupported, QStringLiteral("A picture needs a size"));
    return makePicture(file, fit, Clock::now() + tools.pictureTimeLimit, tools);
}

// For callers that need only the picture: a file that cannot be opened and one that cannot be
// decoded both give a null image, and the reason is dropped.
QImage pictureOf(const QString &path, const PictureFit &fit)
{
    try {
        const UniqueFd file = FileAccess::openForReading(path);
        return makePicture(file, fit, {}).thumbnail.image;
    } catch (const AppError &) {
        return {};
    }
}

} // namespace ThumbnailMaker
