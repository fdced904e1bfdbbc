/*
 * Checks which file a folder's cover is taken from, using real temporary folders. A helper turns a
 * list of names into a new folder and the URL it gets back into a bare file name, so the first
 * test is a table of listings and answers. The second passes URLs that must give no cover.
 */
#include "core/FolderCover.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The cover's name in a new folder holding `names` (a name ending in "/" is a folder).
QString coverAmong(const QStringList &names)
{
    TempTree tree;
    for (const QString &name : names) {
        if (name.endsWith(QLatin1Char('/')))
            tree.makeFolder(name);
        else
            tree.writeFile(name, "x");
    }
    const std::optional<QUrl> cover = folderCoverImageURL(QUrl::fromLocalFile(tree.path()));
    if (!cover)
        return QStringLiteral("(none)");
    // The name alone would hide a cover taken from a subfolder: "Sub/a.png" would come back as
    // "a.png".
    EXPECT_EQ(cover->adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).toLocalFile(), tree.path());
    return cover->fileName();
}

} // namespace

TEST(FolderCover, ChoosesTheFirstPreviewableFileByName)
{
    // Numbers in names count as numbers: compared by character, "img10.png" would come before
    // "img2.png".
    const QList<std::pair<QStringList, QString>> cases {
        { { "b.png", "A.jpg", "img10.png", "img2.png" }, "A.jpg" },
        { { "img10.png", "img2.png" }, "img2.png" },
        { { "PHOTO.JPG", "zebra.txt" }, "PHOTO.JPG" },
        { { ".cover.png", "z.png" }, "z.png" },
        { { ".cover.png" }, "(none)" },
        { { "scan.tif", "photo.heif", "notes.txt" }, "(none)" },
        { { "scan.tif", "clip.mov" }, "clip.mov" },
        { { "manual.pdf", "photo.heif" }, "manual.pdf" },
        { { "pictures.png/", "pictures.png/inner.jpg", "Sub/", "Sub/a.png" }, "(none)" },
        { { "a.png/", "b.webp" }, "b.webp" },
        { {}, "(none)" },
    };
    for (const auto &[names, expected] : cases)
        EXPECT_EQ(coverAmong(names), expected) << names.join(QLatin1Char(' ')).toStdString();
}

TEST(FolderCover, GivesNoneForWhatCannotBeListedHere)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("photos/a.png"), "x");
    EXPECT_EQ(folderCoverImageURL(QUrl::fromLocalFile(tree.path(QStringLiteral("missing")))), std::nullopt);
    EXPECT_EQ(folderCoverImageURL(QUrl::fromLocalFile(tree.path(QStringLiteral("photos/a.png")))), std::nullopt);
    // This path exists locally and holds a.png, so only the sftp scheme can rule it out.
    EXPECT_EQ(folderCoverImageURL(QUrl(QStringLiteral("sftp://u@example.org") + tree.path(QStringLiteral("photos")))),
        std::nullopt);
}
