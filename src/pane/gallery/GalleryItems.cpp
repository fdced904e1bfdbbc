/*
 * Picks the visual items out of a pane's listing and moves through them one selection at a time.
 * The pane's selection is the only state: the current item is worked out from it on each call, and
 * a step writes the new item back to it. Testing whether a step is possible and taking it share
 * one calculation, so they agree as long as the pane does not change in between.
 */
#include "pane/gallery/GalleryItems.h"

#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"

namespace {

// The index the current item would move to, when it is a valid one.
std::optional<qsizetype> stepTarget(const PaneViewModel &pane, const QList<FileItem> &visual, int offset)
{
    const std::optional<FileItem> current = galleryCurrentItem(pane);
    if (!current)
        return std::nullopt;
    const qsizetype index = PaneSelection::indexOf(visual, current->url());
    if (index < 0)
        return std::nullopt;
    // There is no wrapping round: with five items, index 4 and offset 1 give 5, which is outside
    // the list, so there is no target.
    const qsizetype target = index + offset;
    if (target < 0 || target >= visual.size())
        return std::nullopt;
    return target;
}

} // namespace

const QSet<QString> &galleryFileExtensions()
{
    static const QSet<QString> extensions {
        QStringLiteral("png"),
        QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
        QStringLiteral("gif"),
        QStringLiteral("bmp"),
        QStringLiteral("tiff"),
        QStringLiteral("heic"),
        QStringLiteral("webp"),
        QStringLiteral("svg"),
        QStringLiteral("mp4"),
        QStringLiteral("mov"),
        QStringLiteral("m4v"),
        QStringLiteral("webm"),
        QStringLiteral("avi"),
        QStringLiteral("mkv"),
        QStringLiteral("pdf"),
    };
    return extensions;
}

bool isGalleryItem(const FileItem &item)
{
    // A browsable folder stays out even when its name ends like a picture's, such as "trip.png".
    return !item.isBrowsableFolder() && galleryFileExtensions().contains(item.pathExtension().toLower());
}

QList<FileItem> galleryItems(const PaneViewModel &pane)
{
    QList<FileItem> visual;
    for (const FileItem &item : pane.items()) {
        if (isGalleryItem(item))
            visual.append(item);
    }
    return visual;
}

std::optional<FileItem> galleryCurrentItem(const PaneViewModel &pane)
{
    // The selected items come in listing order, so the first visual one is the first selected.
    for (const FileItem &item : pane.selectedItems()) {
        if (isGalleryItem(item))
            return item;
    }
    // With no visual item selected, the first one listed is current, though it is not selected by
    // this.
    for (const FileItem &item : pane.items()) {
        if (isGalleryItem(item))
            return item;
    }
    return std::nullopt;
}

int galleryPosition(const QList<FileItem> &items, const QUrl &url)
{
    const qsizetype index = PaneSelection::indexOf(items, url);
    // Counted from 1 for display. A URL that is not in the list also gives 1, so the result does
    // not tell whether it was found.
    return index < 0 ? 1 : int(index) + 1;
}

QString gallerySymbolName(const FileItem &item)
{
    static const QSet<QString> videos { QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
        QStringLiteral("webm"), QStringLiteral("avi"), QStringLiteral("mkv") };
    const QString extension = item.pathExtension().toLower();
    if (videos.contains(extension))
        return QStringLiteral("film");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("doc.richtext");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("sparkles.rectangle.stack");
    // The fallback for whatever the tests above did not take, still pictures and SVG among them.
    return QStringLiteral("photo");
}

bool canStepGallery(const PaneViewModel &pane, int offset)
{
    return stepTarget(pane, galleryItems(pane), offset).has_value();
}

std::optional<QUrl> stepGallery(PaneViewModel &pane, int offset)
{
    // One list serves both the search and the lookup below, so the index found is valid for it.
    const QList<FileItem> visual = galleryItems(pane);
    const std::optional<qsizetype> target = stepTarget(pane, visual, offset);
    if (!target)
        return std::nullopt;
    const QUrl url = visual.at(*target).url();
    // Replaces the whole selection, so a selection of several items shrinks to this one, which is
    // then the current item. With nothing selected, a step of 1 selects the second visual item,
    // because the first already counted as current.
    pane.setSelection({ url });
    return url;
}
