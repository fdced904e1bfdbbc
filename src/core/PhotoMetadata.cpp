/*
 * Reads a photo's size and shooting details through Exiv2 and turns them into display texts. The
 * asynchronous loader accepts local files and hands the blocking read to a detached task; the read
 * extracts tags as QVariants, which the helpers at the end of the file narrow to a number, a text
 * or a date. A missing or unusable tag leaves just its own field empty, while an unreadable file
 * or one without a positive size gives no result at all. Exiv2's process-wide set-up runs before
 * the first file is opened.
 */
#include "core/PhotoMetadata.h"

#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/FileAccess.h"
#include "platform/HeifPrimaryPicture.h"

#include <QLocale>

// Exiv2 0.27 still names std::auto_ptr in its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

// Exiv2's XMP parser must be set up once before threads read, and HEIF support is off unless asked for.
void initializeExiv2()
{
    static std::once_flag once;
    // Concurrent first readers wait here until the set-up has finished, so none of them parses
    // with a half-initialized library.
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

// Lists the types `component` can convert to a number; a type added here must be one it handles.
bool isNumeric(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return true;
    default:
        return false;
    }
}

// Gives one number of a numeric value as a double; `index` must be below the value's count. A
// rational 28/10 becomes 2.8.
QVariant component(const Exiv2::Value &value, long index)
{
    if (value.typeId() == Exiv2::unsignedRational || value.typeId() == Exiv2::signedRational) {
        const Exiv2::Rational ratio = value.toRational(index);
        // A zero denominator yields an empty variant, which `metadataNumber` rejects, so the field
        // stays unset instead of showing infinity.
        return ratio.second == 0 ? QVariant() : QVariant(double(ratio.first) / ratio.second);
    }
    // Floating-point types are taken apart from the integers because `toLong` would drop their
    // fraction.
    if (value.typeId() == Exiv2::tiffFloat || value.typeId() == Exiv2::tiffDouble)
        return double(value.toFloat(index));
    return double(value.toLong(index));
}

// A tag's value as one number or one text; none for other types and for an empty value.
QVariant single(const Exiv2::ExifData &data, const char *key)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end())
        return {};
    const Exiv2::Value &value = found->value();
    if (value.typeId() == Exiv2::asciiString || value.typeId() == Exiv2::string) {
        const std::string text = value.toString();
        // Ends the text at its first NUL, so padding inside the tag's value does not reach the
        // display.
        return QString::fromUtf8(text.data(), qsizetype(std::strlen(text.c_str())));
    }
    if (isNumeric(value.typeId()) && value.count() > 0)
        return component(value, 0);
    return {};
}

// A tag's numbers as a list (EXIF's ISO speeds are one); a value of another type as `single` gives it.
QVariant list(const Exiv2::ExifData &data, const char *key)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end() || !isNumeric(found->value().typeId()))
        return single(data, key);
    QVariantList entries;
    for (long index = 0; index < found->value().count(); ++index)
        entries.append(component(found->value(), index));
    return entries;
}

std::optional<QString> formatted(const QVariant &value, const QString &prefix, const QString &suffix)
{
    const std::optional<double> number = metadataNumber(value);
    if (!number)
        return std::nullopt;
    return prefix + formatMetadataNumber(*number) + suffix;
}

std::optional<PhotoMetadata> readMetadata(const QString &path)
{
    initializeExiv2();
    // Opened here, so only a regular file is read (a FIFO would block Exiv2 for ever), then
    // handed to Exiv2 through the descriptor's own name: the file checked is the file read.
    const UniqueFd file = FileAccess::openForReading(path);
    // The name resolves only while the descriptor is open, so `file` has to outlive every read
    // through `image`.
    const std::string opened = "/proc/self/fd/" + std::to_string(file.get());
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(opened));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (!image.get())
        return std::nullopt;
    image->readMetadata();
    int width = image->pixelWidth();
    int height = image->pixelHeight();
    // Points at whichever Exif set is to be used; `heifExif` lives in this scope so that the
    // pointer stays valid to the end.
    const Exiv2::ExifData *exifData = &image->exifData();
    Exiv2::ExifData heifExif;
    if (image->imageType() == Exiv2::ImageType::bmff) {
        // For HEIF the primary picture's size and Exif each replace Exiv2's own only when present,
        // independently of one another.
        if (const std::optional<HeifPrimaryPicture> primary = readHeifPrimaryPicture(file.get())) {
            if (!primary->size.isEmpty()) {
                width = primary->size.width();
                height = primary->size.height();
            }
            const QByteArray &tiff = primary->exifTiff;
            if (!tiff.isEmpty()) {
                Exiv2::ExifParser::decode(
                    heifExif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()), uint32_t(tiff.size()));
                if (!heifExif.empty())
                    exifData = &heifExif;
            }
        }
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const Exiv2::ExifData &exif = *exifData;

    PhotoMetadata metadata;
    metadata.pixelWidth = width;
    metadata.pixelHeight = height;
    QStringList camera;
    // Make and model are joined by a space; a missing one is left out without a stray space, and
    // with both missing the field is unset.
    for (const char *key : { "Exif.Image.Make", "Exif.Image.Model" }) {
        if (const std::optional<QString> part = metadataText(single(exif, key)))
            camera.append(*part);
    }
    metadata.camera = nonEmptyString(camera.join(QLatin1Char(' ')));
    std::optional<QString> date = metadataText(single(exif, "Exif.Photo.DateTimeOriginal"));
    // The fallback is taken when the original date is absent or blank, not when its text fails to
    // parse.
    if (!date)
        date = metadataText(single(exif, "Exif.Image.DateTime"));
    metadata.dateTaken = parseEXIFDate(date);
    metadata.lens = metadataText(single(exif, "Exif.Photo.LensModel"));
    metadata.aperture = formatted(single(exif, "Exif.Photo.FNumber"), QStringLiteral("f/"), {});
    metadata.focalLength = formatted(single(exif, "Exif.Photo.FocalLength"), {}, QStringLiteral(" mm"));
    if (const std::optional<double> seconds = metadataNumber(single(exif, "Exif.Photo.ExposureTime")))
        metadata.exposure = formatExposureTime(*seconds);
    const QVariant speeds = list(exif, "Exif.Photo.ISOSpeedRatings");
    // Only the first speed is shown. A text value arrives from `list` as a string, not a list, and
    // leaves the field unset.
    if (speeds.typeId() == QMetaType::QVariantList && !speeds.toList().isEmpty())
        metadata.iso = formatted(speeds.toList().constFirst(), {}, {});
    return metadata;
}

std::function<std::optional<PhotoMetadata>()> readWork(const QString &path)
{
    // Captures the path by value, so the work does not depend on the caller's string when it runs
    // later.
    return [path] { return PhotoMetadata::read(path); };
}

} // namespace

std::optional<PhotoMetadata> PhotoMetadata::read(const QString &path)
{
    try {
        return readMetadata(path);
    } catch (...) {
        // Exiv2 throws on files it rejects, and opening throws on what is not a regular file.
        return std::nullopt;
    }
}

QCoro::Task<std::optional<PhotoMetadata>> loadPhotoMetadata(const QUrl &url)
{
    if (!url.isLocalFile())
        co_return std::nullopt;
    auto work = readWork(url.toLocalFile());
    co_return co_await awaitDetached(std::move(work));
}

// Accepts only variants that already hold a number: a text such as "2.8" is refused, though
// QVariant itself would convert it.
std::optional<double> metadataNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QString> metadataText(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return nonEmptyString(value.toString().trimmed());
}

QString formatMetadataNumber(double value)
{
    // Rounding comes before the whole-number test, so 49.96 becomes 50 and prints as "50", not
    // "50.0"; 2.84 prints with one decimal, using the locale's separator.
    const double rounded = std::round(value * 10) / 10;
    return QLocale().toString(rounded, 'f', rounded == std::trunc(rounded) ? 0 : 1);
}

QString formatExposureTime(double seconds)
{
    // Written as a negation so that NaN is caught together with zero and negative times.
    if (!(seconds > 0))
        return QStringLiteral("—");
    // Longer times read as seconds, shorter ones as a fraction: 0.6 gives 0.6 s, while 0.5 gives
    // 1/2 s and 0.004 gives 1/250 s.
    if (seconds > 0.5)
        return formatMetadataNumber(seconds) + QStringLiteral(" s");
    const double reciprocal = std::round(1 / seconds);
    // A time so short that its reciprocal is no whole number any more says nothing true.
    if (!(reciprocal < double(std::numeric_limits<qint64>::max())))
        return QStringLiteral("—");
    return QStringLiteral("1/") + QString::number(qint64(reciprocal)) + QStringLiteral(" s");
}

std::optional<QDateTime> parseEXIFDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The text carries no time zone, so the result is in local time. An all-zero date does not
    // parse and gives none.
    const QDateTime date = QDateTime::fromString(*text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QString> nonEmptyString(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
