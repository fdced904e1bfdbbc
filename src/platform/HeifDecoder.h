#pragma once

#include <QImage>
#include <QString>

#include <chrono>

class UniqueFd;

// HEIF and AVIF pictures (the HEIC photos of phones) decoded with libheif, which Qt cannot read.
// libheif decodes only at full size and cannot be stopped or held to a memory budget once it
// decodes, so it runs in a process of its own (`corvalent-heif-decoder`, a HelperProgram): the process reads the
// file through the descriptor it is given, holds its memory to a ceiling that grows with the
// picture's declared size, refuses pictures past libheif's own limits, scales the picture itself
// and hands over only the scaled pixels; the caller ends it at the time limit. Starting it costs a
// few milliseconds, against the tenths of a second a photo takes to decode.
//
// The picture comes upright: libheif applies the file's rotation and mirror, then the EXIF
// orientation turns it when the file has neither (HeifPrimaryPicture). Blocking: run it on a pool.
namespace HeifDecoder {

enum class Status {
    decoded,
    undecodable, // damaged, truncated, not HEIF, refused by libheif's limits, or past the memory ceiling
    tooLarge, // larger than the decoder takes, or than `Request::byteLimit` lets through
    timedOut, // ended at the time limit
    unavailable, // the decoder program is missing or could not start
};

struct Request {
    // The longer side of the result at most this (smaller pictures keep their size); 0: whole.
    int maxPixelSize = 0;
    std::chrono::milliseconds timeLimit { 0 };
    // The whole picture's pixels at 4 bytes each at most this; 0: Qt's image allocation limit as it
    // stands when the decode starts, which is what every other format's reader is held to.
    qint64 byteLimit = 0;
    // Empty: the installed one (HelperProgram::installed).
    QString program;
};

struct Result {
    Status status = Status::undecodable;
    QImage image; // upright
    QSize size; // the whole picture's upright size
};

// Whether the file open as `fd` begins as a HEIF or AVIF file: an ISO media "ftyp" box that names
// a still-picture brand. Reads its first bytes with pread; the file position is left alone.
bool startsAsHeif(int fd);

// Decodes the primary picture of the HEIF or AVIF file open as `file`.
Result decode(const UniqueFd &file, const Request &request);

} // namespace HeifDecoder
