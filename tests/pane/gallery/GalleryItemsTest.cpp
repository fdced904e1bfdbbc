/*
 * Checks which files of a listed folder count as visual, which one is current and how stepping
 * moves between them. The tests build a real folder on disk, let a pane list it, then call the
 * free gallery functions on that pane. Those functions read the pane's items and selection; a
 * successful step writes the selection back, so the selection is the only gallery state the tests
 * have to set or inspect. The symbol test works on bare items and needs no pane.
 */
#include "pane/gallery/GalleryItems.h"

#include "pane/PaneViewModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Waits for exactly `count` items, because the listing lands after navigate() has returned. The
// check is an EXPECT since a gtest ASSERT cannot be used in a function that returns a value; on a
// timeout the pane is still returned and the test goes on.
std::unique_ptr<PaneViewModel> paneShowing(const QString &folder, qsizetype count)
{
    auto pane = std::make_unique<PaneViewModel>();
    pane->navigate(QUrl::fromLocalFile(folder));
    EXPECT_TRUE(waitUntil([&] { return pane->items().size() == count; }));
    return pane;
}

QUrl urlOf(const TempTree &tree, const QString &name)
{
    return QUrl::fromLocalFile(tree.path(name));
}

// A folder of visual and other files: a.txt, b.JPG, c.tif, d.heif, e.png, a folder f.png, a link
// g.png to a folder, a link h.jpg to a file, m.mkv and p.pdf.
struct MixedFolder {
    TempTree tree;
    std::unique_ptr<PaneViewModel> pane;

    MixedFolder()
    {
        for (const char *name : { "a.txt", "b.JPG", "c.tif", "d.heif", "e.png", "m.mkv", "p.pdf" })
            tree.writeFile(QString::fromLatin1(name), "x");
        tree.makeFolder(QStringLiteral("f.png"));
        tree.makeLink(QStringLiteral("g.png"), tree.path(QStringLiteral("f.png")));
        tree.makeLink(QStringLiteral("h.jpg"), tree.path(QStringLiteral("e.png")));
        // Seven files, one folder and two links make ten items; a new entry above must raise this
        // number or the wait times out.
        pane = paneShowing(tree.path(), 10);
    }
};

} // namespace

TEST(GalleryItems, VisualFilesAreFilesWithTheGalleryExtensionsInListingOrder)
{
    MixedFolder folder;
    // Neither folders nor links to them are visual, nor are tif and heif files.
    EXPECT_EQ(itemNames(galleryItems(*folder.pane)), QStringList({ "b.JPG", "e.png", "h.jpg", "m.mkv", "p.pdf" }));
    EXPECT_EQ(galleryFileExtensions().size(), 16);
}

TEST(GalleryItems, WithNothingSelectedTheFirstVisualItemIsCurrentAndTheSelectionStaysEmpty)
{
    MixedFolder folder;
    const std::optional<FileItem> current = galleryCurrentItem(*folder.pane);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->name, QStringLiteral("b.JPG"));
    EXPECT_TRUE(folder.pane->selection().isEmpty());
    // Positions count from one, so the first visual item gives 1 and not 0.
    EXPECT_EQ(galleryPosition(galleryItems(*folder.pane), current->url()), 1);
    EXPECT_FALSE(canStepGallery(*folder.pane, -1));
    EXPECT_FALSE(stepGallery(*folder.pane, -1));
    EXPECT_TRUE(folder.pane->selection().isEmpty());
    EXPECT_TRUE(canStepGallery(*folder.pane, +1));
}

TEST(GalleryItems, TheFirstSelectedVisualItemIsCurrent)
{
    MixedFolder folder;
    PaneViewModel &pane = *folder.pane;
    pane.setSelection({ urlOf(folder.tree, "p.pdf"), urlOf(folder.tree, "a.txt"), urlOf(folder.tree, "e.png") });
    // Listing order decides, not the order given here: a.txt is skipped as not visual, and e.png
    // is listed before p.pdf.
    EXPECT_EQ(galleryCurrentItem(pane)->name, QStringLiteral("e.png"));
    EXPECT_EQ(galleryPosition(galleryItems(pane), galleryCurrentItem(pane)->url()), 2);

    pane.setSelection({ urlOf(folder.tree, "a.txt") });
    EXPECT_EQ(galleryCurrentItem(pane)->name, QStringLiteral("b.JPG"));
    EXPECT_EQ(pane.selection(), QSet<QUrl>({ urlOf(folder.tree, "a.txt") }));
}

TEST(GalleryItems, SteppingReplacesTheSelectionAndStopsAtTheEnds)
{
    MixedFolder folder;
    PaneViewModel &pane = *folder.pane;
    pane.setSelection({ urlOf(folder.tree, "e.png"), urlOf(folder.tree, "m.mkv") });
    // The step starts at e.png, the first selected visual item, and lands on h.jpg; m.mkv drops
    // out of the selection.
    EXPECT_EQ(stepGallery(pane, +1), urlOf(folder.tree, "h.jpg"));
    EXPECT_EQ(pane.selection(), QSet<QUrl>({ urlOf(folder.tree, "h.jpg") }));
    EXPECT_EQ(stepGallery(pane, -1), urlOf(folder.tree, "e.png"));

    pane.setSelection({ urlOf(folder.tree, "p.pdf") });
    EXPECT_FALSE(canStepGallery(pane, +1));
    EXPECT_FALSE(stepGallery(pane, +1));
    EXPECT_EQ(pane.selection(), QSet<QUrl>({ urlOf(folder.tree, "p.pdf") }));
    // p.pdf is the fifth of five visual items: four back is b.JPG, five back would fall before the
    // start.
    EXPECT_TRUE(canStepGallery(pane, -4));
    EXPECT_FALSE(canStepGallery(pane, -5));
}

TEST(GalleryItems, AFolderWithoutVisualFilesHasNoCurrentItem)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("notes.txt"), "x");
    tree.writeFile(QStringLiteral("tif.tif"), "x");
    tree.makeFolder(QStringLiteral("holiday.jpg"));
    auto pane = paneShowing(tree.path(), 3);
    EXPECT_TRUE(galleryItems(*pane).isEmpty());
    EXPECT_FALSE(galleryCurrentItem(*pane));
    EXPECT_FALSE(canStepGallery(*pane, 1));
}

TEST(GalleryItems, OneVisualItemCannotStepEitherWay)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("only.webp"), "x");
    tree.writeFile(QStringLiteral("notes.txt"), "x");
    auto pane = paneShowing(tree.path(), 2);
    EXPECT_FALSE(canStepGallery(*pane, -1));
    EXPECT_FALSE(canStepGallery(*pane, +1));
}

TEST(GalleryItems, SymbolsFollowTheKind)
{
    const std::pair<const char *, const char *> cases[] = {
        { "clip.MKV", "film" },
        { "clip.webm", "film" },
        { "report.pdf", "doc.richtext" },
        { "loop.gif", "sparkles.rectangle.stack" },
        { "photo.webp", "photo" },
        { "photo.jpeg", "photo" },
    };
    for (const auto &[name, symbol] : cases) {
        FileItem item;
        // Only the name is set, so the symbol has to come from the extension, in either letter
        // case.
        item.name = QString::fromLatin1(name);
        EXPECT_EQ(gallerySymbolName(item), QLatin1String(symbol)) << name;
    }
}
