#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>

class UniqueFd;

// Draws SVG drawings (plain, or compressed with gzip) in a child process, the application's own
// corvalent-drawing-renderer (a HelperProgram), ended when the time is up. Parsing a drawing can be stopped at its
// next read, but drawing it cannot: a few kilobytes of path data or 200,000 elements keep Qt SVG
// busy for minutes. A child costs about 15 ms of processor time to start, paid once per drawing
// (thumbnails are kept in the disk cache). Blocking: run it on the thread pool.
namespace DrawingRenderer {

// Larger drawings are not drawn: the whole document is parsed into memory. Also the most the
// text of a compressed drawing may inflate to.
inline constexpr qint64 drawingSizeLimit = 32 * 1024 * 1024;

enum class Outcome {
    drawn,
    unreadable, // not an SVG drawing, damaged, or larger than the limit
    tooSlow, // not drawn by the deadline: the child was ended
    unavailable, // the renderer could not be started
};

struct Result {
    Outcome outcome = Outcome::unreadable;
    QImage image; // premultiplied ARGB, when drawn
    QSize naturalSize; // the drawing's own size, when drawn
    QString error; // the system's reason, when unavailable
};

// How the drawing is fitted into the box: made as large as fits, or only made smaller.
enum class Fit { fill, shrink };

// The drawing open as `file` (read from its start), fitted into `box` (device pixels), drawn by
// `program` (empty: the installed one, see HelperProgram::installed) before `deadline`.
Result draw(const UniqueFd &file, QSize box, Fit fit, std::chrono::steady_clock::time_point deadline,
    const QString &program = {});

} // namespace DrawingRenderer
