#pragma once

#include <QImage>
#include <QUrl>

// The pictures the summary of two compared files shows side by side: both or neither.
struct ComparisonPreviews {
    QImage left;
    QImage right;

    bool isEmpty() const { return left.isNull() || right.isNull(); }
};

// The largest side of a preview, in pixels.
inline constexpr int comparisonPreviewPixelSize = 500;

// A picture, a drawing or the first page of a PDF, of each local file, by its name's extension;
// no video frames. The right file is read only when the left gave a preview; none when either has
// none. Blocking (decodes both files): run it on the thread pool.
ComparisonPreviews loadComparisonPreviews(const QUrl &left, const QUrl &right);
