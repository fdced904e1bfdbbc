#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>

// Decodes a PNG straight to a smaller size, a few rows at a time: memory grows with the width of
// the picture, never with its area, so a 16-bit photo of 6000 × 4000 (192 MB decoded) makes a
// thumbnail without Qt's allocation limit refusing it or a worker holding the whole picture.
// Blocking: run it on the thread pool.
namespace PngStreamScaler {

enum class Status {
    decoded,
    interlaced, // the rows arrive in seven passes: read it whole instead
    failed,
    timedOut, // stopped at the deadline
};

struct Result {
    QImage image; // RGBA, not premultiplied; null unless decoded
    Status status = Status::failed;
    QString error; // why, when failed
};

// The picture of the PNG in the open file `fd` (read from its start, whatever its offset), each
// pixel of `size` the average of the pixels it covers. `size` may not exceed the picture's own.
// Stops at the first read or row after `deadline`: a small file may hold billions of pixels.
Result decode(
    int fd, QSize size, std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

} // namespace PngStreamScaler
