/*
 * Checks how grid tiles and the preview pane come by their pictures, from drawing given images up
 * to loading them through a ThumbnailService. The drawing tests read pixels back from a
 * transparent canvas. The loader tests share one order of calls: imagesFor returns at once and may
 * start a run, waitUntil lets the runs end, and a second imagesFor with the same tile reads the
 * result. Two tests about late answers use a shell script as video thumbnailer, held back and
 * released by marker files, so the order of the answers does not hang on timing.
 */
#include "views/pane/previews/FilePreviewThumbnail.h"
#include "views/pane/previews/FolderContentPreviewIcon.h"
#include "views/pane/previews/GridFileThumbnail.h"
#include "views/pane/previews/GridThumbnailLoader.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// PNG is lossless, so a colour read back after loading can be compared with the one filled in. The
// default of 120 by 90 is the 4:3 shape that the size check of the loader builds on.
QByteArray picture(QColor colour, QSize size = { 120, 90 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QImage filled(QColor colour, QSize size = { 64, 64 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The tile of `tile` with `images`, painted on a transparent square of its side.
QImage painted(const GridFileThumbnail &tile, const GridTileImages &images)
{
    QImage canvas(int(tile.size), int(tile.size), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    tile.paint(&painter, QRectF(0, 0, tile.size, tile.size), images, Qt::white);
    painter.end();
    return canvas;
}

// Gives the reference for tiles that fall back to the icon. Format, clear background and white
// have to match painted(), because comparing two QImages takes in size, format and pixels.
QImage paintedIcon(const FileItem &item, qreal size)
{
    QImage canvas(qRound(size), qRound(size), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    WindowsFileIcon { item, size }.paint(&painter, QRectF(0, 0, size, size), Qt::white);
    painter.end();
    return canvas;
}

// Compares red, green and blue but not alpha, with a gap of up to 11 allowed per channel. For
// Qt::blue, (5, 0, 250) passes and (12, 0, 255) fails.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// A video thumbnailer whose first run waits for the file "gate" and then gives a red frame,
// while every later run gives a green one at once: a slow early answer and a quick late one.
ThumbnailService::Options slowFirstAnswer(TempTree &tree)
{
    tree.writeFile(QStringLiteral("frames/red.png"), picture(Qt::red));
    tree.writeFile(QStringLiteral("frames/green.png"), picture(Qt::green));
    // mkdir succeeds for one run alone, even when two start together, so the folder "first" both
    // picks the slow run and tells the test that this run has begun. The argument loop takes the
    // word after -o as the output path and passes over the rest, input file included.
    const QString script = tree.writeFile(QStringLiteral("tools/thumbnailer"),
        QStringLiteral("#!/bin/sh\n"
                       "dir='%1'\n"
                       "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n"
                       "if mkdir \"$dir/first\" 2>/dev/null; then\n"
                       "  while [ ! -e \"$dir/gate\" ]; do sleep 0.05; done\n"
                       "  cp \"$dir/frames/red.png\" \"$out\"\n"
                       "else\n"
                       "  cp \"$dir/frames/green.png\" \"$out\"\n"
                       "fi\n")
            .arg(tree.path())
            .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ThumbnailService::Options options;
    options.cacheRoot = tree.path(QStringLiteral("cache"));
    options.tools.videoThumbnailer = script;
    return options;
}

QString videoFile(TempTree &tree, const QString &name)
{
    // The literal is split because \x18 followed by f would be read as one longer hex escape. The
    // length of 12 is given since the text starts with a zero byte, where a plain C string would
    // end. The script does not read the file, so its content has no bearing on the picture.
    return tree.writeFile(name,
        QByteArray("\0\0\0\x18"
                   "ftypisom",
            12)
            + QByteArray(64, '\0'));
}

} // namespace

// The key is the item's URL, the preview switch and the revision joined by bars. The side of 58 is
// not in it, so a change of size alone leaves the key as it is.
TEST(GridFileThumbnail, KeysEachLoadByItemPreviewSwitchAndRevision)
{
    TempTree tree;
    const FileItem folder = FileItem::local(tree.makeFolder(QStringLiteral("Photos")));
    EXPECT_EQ(
        (GridFileThumbnail { folder, 58, true, 12 }.taskKey()), folder.url().toString() + QStringLiteral("|true|12"));
    EXPECT_EQ(
        (GridFileThumbnail { folder, 58, false, 3 }.taskKey()), folder.url().toString() + QStringLiteral("|false|3"));
}

TEST(GridFileThumbnail, PaintsTheFirstPictureThatApplies)
{
    TempTree tree;
    const FileItem file = FileItem::local(tree.writeFile(QStringLiteral("beach.png"), picture(Qt::red)));
    const FileItem folder = FileItem::local(tree.makeFolder(QStringLiteral("Photos")));
    const FileItem linkToFolder
        = FileItem::local(tree.makeLink(QStringLiteral("to-photos"), tree.path(QStringLiteral("Photos"))));
    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://u@example.org/beach.png")),
        QStringLiteral("beach.png"), false, false, 10, QDateTime::currentDateTimeUtc(), 0644);
    const QImage blue = filled(Qt::blue);
    const qreal side = 58;

    // A file with a thumbnail: the picture fills the square, cut to rounded corners.
    const QImage thumbnailTile = painted({ file, side, true, 1 }, { blue, {} });
    EXPECT_TRUE(near(thumbnailTile.pixelColor(29, 29), Qt::blue));
    EXPECT_TRUE(near(thumbnailTile.pixelColor(29, 1), Qt::blue));
    EXPECT_EQ(thumbnailTile.pixelColor(0, 0).alpha(), 0);

    // A folder with a cover: the picture inside the drawing, under the light tab.
    for (const FileItem &item : { folder, linkToFolder }) {
        const QImage coverTile = painted({ item, side, true, 1 }, { {}, blue });
        EXPECT_TRUE(near(coverTile.pixelColor(29, 40), Qt::blue));
        // With a side of 58 the probe is pixel (17, 9), cut from 17.4 and 9.86, which lies on the
        // tab above the cover.
        EXPECT_TRUE(
            near(coverTile.pixelColor(int(0.3 * side), int(0.17 * side)), QColor::fromRgbF(1.0f, 0.85f, 0.41f)));
    }

    // Otherwise the tile icon: a folder without a cover (even with a stray thumbnail), anything on
    // a server, a file with no thumbnail yet.
    EXPECT_EQ(painted({ folder, side, true, 1 }, { blue, {} }), paintedIcon(folder, side));
    EXPECT_EQ(painted({ remote, side, true, 1 }, { blue, {} }), paintedIcon(remote, side));
    EXPECT_EQ(painted({ file, side, true, 1 }, {}), paintedIcon(file, side));
}

// The three values fit a width of 4.5 percent of the side with a floor of 1.5: a side of 100 gives
// 4.5, while 33 would give 1.485 and is raised to 1.5.
TEST(FolderContentPreviewIcon, KeepsItsOutlineVisibleOnSmallTiles)
{
    EXPECT_DOUBLE_EQ((FolderContentPreviewIcon { filled(Qt::red), 33 }.outlineWidth()), 1.5);
    EXPECT_DOUBLE_EQ((FolderContentPreviewIcon { filled(Qt::red), 20 }.outlineWidth()), 1.5);
    EXPECT_DOUBLE_EQ((FolderContentPreviewIcon { filled(Qt::red), 100 }.outlineWidth()), 4.5);
}

TEST(GridThumbnailLoader, LoadsFileThumbnailsAndFolderCovers)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("Photos/b.png"), picture(Qt::red));
    tree.writeFile(QStringLiteral("Photos/A.jpg"), picture(Qt::green));
    // The cover is expected to be green, from A.jpg: the dot file is passed over although its name
    // would sort first, and b.png loses although it was written first.
    tree.writeFile(QStringLiteral("Photos/.cover.png"), picture(Qt::blue));
    const FileItem folder = FileItem::local(tree.path(QStringLiteral("Photos")));
    const FileItem file = FileItem::local(tree.path(QStringLiteral("Photos/b.png")));
    ThumbnailService service;
    GridThumbnailLoader loader(service);
    QSignalSpy changed(&loader, &GridThumbnailLoader::tileChanged);

    EXPECT_TRUE(loader.imagesFor({ folder, 58, true, 1 }, 1).folderCover.isNull());
    EXPECT_TRUE(loader.imagesFor({ file, 58, true, 1 }, 1).thumbnail.isNull());
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    EXPECT_EQ(changed.size(), 2);
    const GridTileImages cover = loader.imagesFor({ folder, 58, true, 1 }, 1);
    EXPECT_TRUE(near(cover.folderCover.pixelColor(5, 5), Qt::green));
    EXPECT_TRUE(cover.thumbnail.isNull());
    // The picture is 120 by 90, so a width of 2 * 58 = 116 gives a height of 116 * 90 / 120 = 87.
    const QImage thumbnail = loader.imagesFor({ file, 58, true, 1 }, 1).thumbnail;
    EXPECT_TRUE(near(thumbnail.pixelColor(5, 5), Qt::red));
    // Twice the tile's side in device pixels, proportions kept.
    EXPECT_EQ(thumbnail.size(), QSize(116, 87));

    // A new revision clears the tile until its new picture arrives; previews off clear the cover.
    EXPECT_TRUE(loader.imagesFor({ file, 58, true, 2 }, 1).thumbnail.isNull());
    EXPECT_TRUE(loader.imagesFor({ folder, 58, false, 1 }, 1).folderCover.isNull());
    // Waiting again shows two things: revision 2 gets its picture, and no late answer puts a cover
    // back on the folder whose previews are off.
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    EXPECT_FALSE(loader.imagesFor({ file, 58, true, 2 }, 1).thumbnail.isNull());
    EXPECT_TRUE(loader.imagesFor({ folder, 58, false, 1 }, 1).folderCover.isNull());
}

TEST(GridThumbnailLoader, AsksNothingForItemsOnAServer)
{
    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://u@example.org/photos")),
        QStringLiteral("photos"), true, false, 0, QDateTime::currentDateTimeUtc(), 0755);
    TempTree tree;
    ThumbnailService::Options options;
    // The folder does not exist yet, so finding it still absent at the end shows that the service
    // stored nothing there for the remote item.
    options.cacheRoot = tree.path(QStringLiteral("cache"));
    ThumbnailService service(options);
    GridThumbnailLoader loader(service);
    QSignalSpy changed(&loader, &GridThumbnailLoader::tileChanged);
    loader.imagesFor({ remote, 58, true, 1 }, 1);
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_FALSE(QDir(options.cacheRoot).exists());
}

TEST(GridThumbnailLoader, DropsAnAnswerForAKeyTheTileHasLeft)
{
    TempTree tree;
    ThumbnailService service(slowFirstAnswer(tree));
    GridThumbnailLoader loader(service);
    // Above the cache's largest size, so each run makes its own picture.
    const FileItem video = FileItem::local(videoFile(tree, QStringLiteral("clip.mp4")));
    loader.imagesFor({ video, 600, true, 1 }, 1);
    // The second request has to wait for this marker. Sent earlier, it might reach mkdir first and
    // become the slow run, and the answers would come in the wrong order.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(tree.path(QStringLiteral("first"))); }));
    loader.imagesFor({ video, 600, true, 2 }, 1);
    // Two runs are under way after the call above, so one left means that the quick green run has
    // answered while the slow red one still stands at the gate.
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 1; }));
    EXPECT_TRUE(near(loader.imagesFor({ video, 600, true, 2 }, 1).thumbnail.pixelColor(5, 5), Qt::green));

    // Letting the slow run finish brings in the red frame for revision 1. The tile is at revision
    // 2 by now, so the picture has to stay green.
    tree.writeFile(QStringLiteral("gate"));
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    EXPECT_TRUE(near(loader.imagesFor({ video, 600, true, 2 }, 1).thumbnail.pixelColor(5, 5), Qt::green));
}

TEST(FilePreviewThumbnail, ShowsTheThumbnailOfTheItemShown)
{
    TempTree tree;
    ThumbnailService service;
    FilePreviewThumbnail view(nullptr, service);
    view.resize(260, FilePreviewThumbnail::contentHeight);
    QSignalSpy changed(&view, &FilePreviewThumbnail::thumbnailChanged);

    view.setItem(FileItem::local(tree.writeFile(QStringLiteral("wide.png"), picture(Qt::red, { 1000, 500 }))));
    ASSERT_TRUE(changed.wait());
    EXPECT_EQ(view.thumbnail().size(), QSize(240, 120));
    EXPECT_TRUE(near(view.grab().toImage().pixelColor(130, 71), Qt::red));

    // A folder shows its tile and asks for nothing; a file on a server keeps the placeholder.
    view.setItem(FileItem::local(tree.makeFolder(QStringLiteral("Photos"))));
    EXPECT_TRUE(view.thumbnail().isNull());
    EXPECT_EQ(view.requestsInFlight(), 0);
    view.setItem(FileItem::remote(QUrl(QStringLiteral("sftp://u@example.org/beach.png")), QStringLiteral("beach.png"),
        false, false, 10, QDateTime::currentDateTimeUtc(), 0644));
    ASSERT_TRUE(waitUntil([&] { return view.requestsInFlight() == 0; }));
    EXPECT_TRUE(view.thumbnail().isNull());
    // The one signal is that of wide.png: dropping its picture for the folder and the remote file
    // sends no further one.
    EXPECT_EQ(changed.size(), 1);
}

// Same course as for the grid loader, with two items in place of two revisions: first.mp4 gets the
// slow red frame and second.mp4 the quick green one.
TEST(FilePreviewThumbnail, NeverShowsALateAnswerForAnotherItem)
{
    TempTree tree;
    ThumbnailService service(slowFirstAnswer(tree));
    FilePreviewThumbnail view(nullptr, service);
    view.setItem(FileItem::local(videoFile(tree, QStringLiteral("first.mp4"))));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(tree.path(QStringLiteral("first"))); }));
    view.setItem(FileItem::local(videoFile(tree, QStringLiteral("second.mp4"))));
    ASSERT_TRUE(waitUntil([&] { return view.requestsInFlight() == 1; }));
    EXPECT_TRUE(near(view.thumbnail().pixelColor(5, 5), Qt::green));

    tree.writeFile(QStringLiteral("gate"));
    ASSERT_TRUE(waitUntil([&] { return view.requestsInFlight() == 0; }));
    EXPECT_TRUE(near(view.thumbnail().pixelColor(5, 5), Qt::green));
    EXPECT_EQ(view.item()->name, QStringLiteral("second.mp4"));
}

TEST(GridThumbnailLoader, KeepsTheTileIconForFilesWithoutAPicture)
{
    TempTree tree;
    const QList<FileItem> items {
        FileItem::local(tree.writeFile(QStringLiteral("truncated.mp4"),
            QByteArray("\0\0\0\x18"
                       "ftypisom",
                12))),
        FileItem::local(tree.writeFile(QStringLiteral("empty.pdf"))),
        FileItem::local(tree.writeFile(QStringLiteral("notes.txt"), "text")),
    };
    ThumbnailService service;
    GridThumbnailLoader loader(service);
    for (const FileItem &item : items)
        loader.imagesFor({ item, 58, true, 1 }, 1);
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    for (const FileItem &item : items) {
        const GridFileThumbnail tile { item, 58, true, 1 };
        EXPECT_EQ(painted(tile, loader.imagesFor(tile, 1)), paintedIcon(item, 58)) << item.name.toStdString();
    }
}

TEST(GridThumbnailLoader, StartsARunOnlyForTilesThatCanShowAPicture)
{
    TempTree tree;
    const FileItem photo = FileItem::local(tree.writeFile(QStringLiteral("beach.png"), picture(Qt::red)));
    const FileItem notes = FileItem::local(tree.writeFile(QStringLiteral("notes.txt"), "text"));
    const FileItem folder = FileItem::local(tree.makeFolder(QStringLiteral("Photos")));
    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://u@example.org/beach.png")),
        QStringLiteral("beach.png"), false, false, 10, QDateTime::currentDateTimeUtc(), 0644);
    const struct {
        GridFileThumbnail tile;
        // Count expected directly after imagesFor. The folder is still empty when its row runs and
        // yet counts one, so a run starts before it is known whether there is a cover.
        qsizetype runs;
    } cases[] = {
        { { notes, 58, true, 1 }, 0 },
        { { folder, 58, false, 1 }, 0 },
        { { remote, 58, true, 1 }, 0 },
        { { folder, 58, true, 1 }, 1 },
        { { photo, 58, true, 1 }, 1 },
    };
    for (const auto &[tile, runs] : cases) {
        ThumbnailService service;
        GridThumbnailLoader loader(service);
        loader.imagesFor(tile, 1);
        EXPECT_EQ(loader.runsInFlight(), runs) << tile.item.name.toStdString();
        ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    }

    // A tile that had a run and no longer can show a picture drops the late answer.
    ThumbnailService service;
    GridThumbnailLoader loader(service);
    QSignalSpy changed(&loader, &GridThumbnailLoader::tileChanged);
    tree.writeFile(QStringLiteral("Photos/cover.png"), picture(Qt::blue));
    loader.imagesFor({ folder, 58, true, 1 }, 1);
    // The same folder is asked for with previews off while its run is under way. The run still
    // ends, but its key is no longer the tile's, so neither the cover nor tileChanged comes
    // through.
    loader.imagesFor({ folder, 58, false, 1 }, 1);
    ASSERT_TRUE(waitUntil([&] { return loader.runsInFlight() == 0; }));
    EXPECT_TRUE(loader.imagesFor({ folder, 58, false, 1 }, 1).folderCover.isNull());
    EXPECT_EQ(changed.size(), 0);
}
