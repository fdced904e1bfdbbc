/*
 * Shows a file pane in icon mode over temporary folders and checks which pictures its tiles end up
 * drawing. The test pictures are flat single colours, so grabbing the viewport and counting the
 * pixels of one colour inside a tile tells which file was drawn there. Thumbnails arrive some time
 * after the pane is shown, so a test polls with waitUntil for a picture to appear. The folder
 * preview setting is shared between tests, and those that turn it on turn it off again.
 */
#include "app/AppearanceSettings.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"
#include "views/pane/previews/GridThumbnailLoader.h"

#include "support/HeifFixtures.h"
#include "views/pane/PaneViewFixture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Encoded as PNG, which is lossless, so the decoded picture has exactly the colour asked for.
QByteArray tilePicture(QColor colour)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The left pane in icon mode on "target": the folder "Photos" (A.jpg green, b.png red, a hidden
// blue .cover.png), the tilePicture "photo.png" (red) and "notes.txt".
struct GridWithPictures : TabsFixture {
    // A member of the derived struct is destroyed before its base, so the window goes while the
    // panes and tabs of TabsFixture still exist.
    QWidget window;
    FilePaneView *view = nullptr;

    GridWithPictures()
        : GridWithPictures(
            [](TempTree &tree) {
                tree.writeFile(QStringLiteral("target/Photos/A.jpg"), tilePicture(Qt::green));
                tree.writeFile(QStringLiteral("target/Photos/b.png"), tilePicture(Qt::red));
                tree.writeFile(QStringLiteral("target/Photos/.cover.png"), tilePicture(Qt::blue));
                tree.writeFile(QStringLiteral("target/photo.png"), tilePicture(Qt::red));
                tree.writeFile(QStringLiteral("target/notes.txt"), "notes");
            },
            3)
    {
    }

    // "target" laid out by `layOut`, holding `count` items.
    GridWithPictures(const std::function<void(TempTree &)> &layOut, qsizetype count)
    {
        // The files have to exist before the folder is shown, because the next step waits for
        // `count` items to be listed.
        layOut(tree);
        // EXPECT and not ASSERT: the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("target")), count));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        window.resize(900, 600);
        window.show();
        left().setViewMode(ViewMode::icons);
        EXPECT_TRUE(waitUntil([&] { return grid() && grid()->isVisible() && grid()->tileRect(2).isValid(); }));
    }

    PaneIconGrid *grid() const { return view->iconGrid(); }
    int row(const QString &name) const
    {
        // The name must match exactly, case included; -1 means that no row has it.
        for (int row = 0; row < grid()->listModel().rowCount(); ++row) {
            if (grid()->listModel().item(row).name == name)
                return row;
        }
        return -1;
    }
    // How many pixels of the tile of `name` show `colour`, as the screen shows them.
    int pixelsOf(const QString &name, QColor colour) const
    {
        // Each grab paints the viewport afresh, so a test polling this sees thumbnails that
        // arrived since the last call.
        const QImage shown = grid()->viewport()->grab().toImage();
        const QRect tile = grid()->tileRect(row(name));
        int count = 0;
        // QRect::bottom() and right() are the last pixels inside the rectangle, hence <=: a tile
        // 58 high from y = 10 ends at 67.
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            for (int x = tile.left(); x <= tile.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // Each channel may be off by up to 15, which tolerates small shifts from scaling
                // or lossy encoding: for green (0, 255, 0) a pixel of (10, 245, 8) counts, one of
                // (0, 239, 0) does not.
                count += qAbs(pixel.red() - colour.red()) < 16 && qAbs(pixel.green() - colour.green()) < 16
                    && qAbs(pixel.blue() - colour.blue()) < 16;
            }
        }
        return count;
    }
    bool settled() const { return grid()->thumbnails().runsInFlight() == 0; }
};

// A tilePicture fills most of the 58-pixel square of its tile.
constexpr int picturePixels = 58 * 50;

} // namespace

TEST(GridThumbnails, FilesShowTheirPicturesAndFoldersTheirCoverWhenPreviewsAreOn)
{
    GridWithPictures shell;
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("photo.png"), Qt::red) > picturePixels; }));
    // Without this wait the zero below could merely mean that loading was still under way.
    EXPECT_TRUE(waitUntil([&] { return shell.settled(); }));
    // Previews are off by default: the folder keeps its plain tile.
    EXPECT_EQ(shell.pixelsOf(QStringLiteral("Photos"), Qt::green), 0);

    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderContentPreviewsEnabled, true);
    // Half of what a file's own picture must reach: 58 * 25 = 1450 pixels against 2900.
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("Photos"), Qt::green) > 58 * 25; }));
    // Only the hidden .cover.png is blue, so a blue pixel here would mean a hidden file had been
    // taken as the cover.
    EXPECT_EQ(shell.pixelsOf(QStringLiteral("Photos"), Qt::blue), 0);

    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderContentPreviewsEnabled, false);
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("Photos"), Qt::green) == 0; }));
}

// Phones' photos: a HEIC file shows its picture, and one heads its folder as the cover.
TEST(GridThumbnails, HEICPhotosShowTheirPictureAndCoverTheirFolder)
{
    const auto heic = [](TempTree &tree, const QString &name, QColor colour) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colour);
        tree.makeFolder(QFileInfo(name).path());
        EXPECT_TRUE(HeifFixtures::encode(tree.path(name), picture));
    };
    GridWithPictures shell(
        [&](TempTree &tree) {
            // Green exists only inside the folder and red only beside it, so the colour tells the
            // cover from the file's own picture. The two names also cover both cases of the
            // extension.
            heic(tree, QStringLiteral("target/Camera/IMG_0001.HEIC"), Qt::green);
            heic(tree, QStringLiteral("target/IMG_0002.heic"), Qt::red);
        },
        2);
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("IMG_0002.heic"), Qt::red) > picturePixels; }));
    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderContentPreviewsEnabled, true);
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("Camera"), Qt::green) > 58 * 25; }));
    // Other tests in the same process expect the shared setting to be off when they start.
    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderContentPreviewsEnabled, false);
}

TEST(GridThumbnails, AReloadShowsAChangedPicture)
{
    GridWithPictures shell;
    // Red has to be seen first, so that the blue below replaces a picture already loaded and is
    // not simply the first load.
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("photo.png"), Qt::red) > picturePixels; }));
    const QString path = shell.tree.writeFile(QStringLiteral("target/photo.png"), tilePicture(Qt::blue));
    // A new modification time in another second, as an edit a while later gives.
    QFile file(path);
    // ReadWrite keeps the content, where WriteOnly alone would truncate the new picture;
    // setFileTime needs the file open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    shell.left().reload();
    EXPECT_TRUE(waitUntil([&] { return shell.pixelsOf(QStringLiteral("photo.png"), Qt::blue) > picturePixels; }));
}

// Scrolls past 1500 pictures without letting any load, then checks that only the tiles in view are
// still wanted and that a withdrawn tile loads when it is scrolled back to.
TEST(GridThumbnails, AFastScrollWithdrawsTheRequestsOfTheTilesItPassed)
{
    TabsFixture shell;
    constexpr int pictures = 1500;
    const QByteArray red = tilePicture(Qt::red);
    // Padding to four digits, p0000 to p1499, makes name order the same as number order, so the
    // last row holds the last picture.
    for (int i = 0; i < pictures; ++i)
        shell.tree.writeFile(QStringLiteral("many/p%1.png").arg(i, 4, 10, QLatin1Char('0')), red);
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("many")), pictures));
    QWidget window;
    auto *view = new FilePaneView(shell.left(), true, true, false, false, {}, &window, &shell.tabs);
    window.resize(900, 600);
    window.show();
    shell.left().setViewMode(ViewMode::icons);
    PaneIconGrid *grid = view->iconGrid();
    ASSERT_TRUE(waitUntil([&] { return grid && grid->isVisible() && grid->tileRect(0).isValid(); }));
    GridThumbnailLoader &loader = grid->thumbnails();
    QScrollBar *bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Half a screen a step to the end, each step painted and none waited for.
    for (int value = 0; value < bar->maximum(); value += grid->viewport()->height() / 2) {
        bar->setValue(value);
        // repaint() paints at once, where update() would merge the steps into one later paint and
        // the tiles in between would never be drawn.
        grid->viewport()->repaint();
    }
    // The loop stops short of the maximum: with steps of 250 and a maximum of 1010 its last value
    // is 1000.
    bar->setValue(bar->maximum());
    grid->viewport()->repaint();
    const QSet<QString> visible = grid->visibleLocations();
    ASSERT_FALSE(visible.isEmpty());
    // Keeps the next check meaningful: the bound is far below the 1500 pictures, so requests left
    // over from passed tiles would exceed it.
    ASSERT_LT(visible.size(), 100);
    EXPECT_LE(loader.wantedRuns(), visible.size());
    EXPECT_TRUE(visible.contains(grid->listModel().item(pictures - 1).location()));

    // What is in view still gets its tilePicture, and so do the tiles passed once scrolled back to.
    const auto redPixels = [&](int row) {
        // Matches red exactly, unlike pixelsOf, and takes a row instead of a name.
        const QImage shown = grid->viewport()->grab().toImage();
        const QRect tile = grid->tileRect(row);
        int count = 0;
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            for (int x = tile.left(); x <= tile.right(); ++x)
                count += shown.pixelColor(x, y) == QColor(Qt::red);
        }
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return redPixels(pictures - 1) > picturePixels; }));
    // The first tiles were passed at the start of the scroll, so their pictures appear only if a
    // withdrawn request can be made again.
    bar->setValue(0);
    EXPECT_TRUE(waitUntil([&] { return redPixels(0) > picturePixels; }));
    EXPECT_TRUE(waitUntil([&] { return loader.wantedRuns() == 0; }));
}
