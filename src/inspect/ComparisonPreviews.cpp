#include "inspect/ComparisonPreviews.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/ThumbnailMaker.h"

namespace {

QImage comparisonPreviewImage(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (!ThumbnailMaker::hasThumbnailKind(path))
        return {};
    ThumbnailMaker::Tools tools;
    tools.videoThumbnailer.clear();
    try {
        // Only a regular file is opened: a pipe named like a picture would hold a worker for ever.
        const UniqueFd file = FileAccess::openForReading(path);
        return ThumbnailMaker::make(path, file, comparisonPreviewPixelSize, tools).thumbnail.image;
    } catch (const AppError &) {
        return {};
    }
}

} // namespace

ComparisonPreviews loadComparisonPreviews(const QUrl &left, const QUrl &right)
{
    ComparisonPreviews previews;
    previews.left = comparisonPreviewImage(left);
    if (previews.left.isNull())
        return {};
    previews.right = comparisonPreviewImage(right);
    if (previews.right.isNull())
        return {};
    return previews;
}
