#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Decodes a PNG straight to a smaller size, a few rows at a time: memory grows with the width of
// the picture, never with its area, so a 16-bit photo of 6000 × 4000 (192 MB decoded) makes a
// thumbnail without Qt's allocation limit refusing it or a worker holding the whole picture.
// Blocking: run it on the thread pool.
namespace PngStreamScaler {

enum class Status {
    decoded,
    interlaced, // the rows arrive in seven passes: read it whole instead
    failed,
};

struct Result {
    QImage image; // RGBA, not premultiplied; null unless decoded
    Status status = Status::failed;
    QString error; // why, when failed
};

// The picture of the PNG in the open file `fd` (read from its start, whatever its offset), each
// pixel of `size` the average of the pixels it covers. `size` may not exceed the picture's own.
Result decode(int fd, QSize size);

} // namespace PngStreamScaler
