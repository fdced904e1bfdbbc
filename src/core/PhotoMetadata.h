#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// A photo's pixel size and camera data, every text ready to show.
struct PhotoMetadata {
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::optional<QDateTime> dateTaken;
    std::optional<QString> camera; // maker and model, joined by one space
    std::optional<QString> lens;
    std::optional<QString> focalLength; // "50 mm"
    std::optional<QString> aperture; // "f/1.8"
    std::optional<QString> exposure; // "1/250 s"
    std::optional<QString> iso; // "200"

    // Reads the image file at `path` through Exiv2: its pixel size from the header and the EXIF
    // and TIFF tags; no pixels are decoded. None when Exiv2 cannot open the file or it lacks a
    // pixel width or height; any other value that is missing or of an unexpected type leaves
    // only its own field empty. Blocking: run it off the GUI thread. Never throws.
    static std::optional<PhotoMetadata> read(const QString &path);

    bool operator==(const PhotoMetadata &) const = default;
};

// `PhotoMetadata::read` of the local file `url` on the thread pool; none for any other URL.
QCoro::Task<std::optional<PhotoMetadata>> loadPhotoMetadata(const QUrl &url);

// A stored value as a number: a number gives itself; anything else (text included) gives none.
std::optional<double> metadataNumber(const QVariant &value);
// A stored value as text: only text counts, trimmed at both ends; empty text gives none.
std::optional<QString> metadataText(const QVariant &value);
// `value` in the user's current locale, with at most one fraction digit ("4.3", "50", "1,250").
QString formatMetadataNumber(double value);
// An exposure time in seconds: "1/250 s" up to half a second, "0.8 s" and "2.5 s" above it, and
// "—" alone for a time that is not positive.
QString formatExposureTime(double seconds);
// An EXIF date ("2023:07:14 18:05:09") in the system's time zone; none when it does not match.
std::optional<QDateTime> parseEXIFDate(const std::optional<QString> &text);
// `text` when it holds at least one character, else none.
std::optional<QString> nonEmptyString(const QString &text);
