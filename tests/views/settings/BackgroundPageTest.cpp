/*
 * Tests the settings page for the window background together with the `background` object it
 * edits. A folder given to `background` is read, the page then builds one thumbnail per image, and
 * a click on a thumbnail goes back to `background`, whose state drives the cards, captions and
 * preview. The tests check both ends of that loop and in places the stored settings. Reading
 * folders and making thumbnails take time, so checks on them come after a wait, mostly through the
 * fixture's useFolder(). Two tests also call the thumbnail decoder directly, to check sizes and
 * pixels.
 */
#include "SettingsFixture.h"

#include "pane/gallery/GalleryFixtures.h"
#include "platform/Settings.h"
#include "support/FileDialogDriver.h"
#include "support/HeifFixtures.h"
#include "support/ToolTipText.h"
#include "views/settings/BackgroundPage.h"
#include "views/settings/PictureThumbnails.h"
#include "views/settings/SettingsParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

// Writes a picture of `size` in one colour; the format follows the name.
void writePicture(const QString &path, QSize size, const QColor &color)
{
    // A failed ASSERT returns from this helper only, so the calling test runs on with the failure
    // recorded. ASSERT also needs a void function, which is why the fixture's constructor writes
    // its pictures through this one.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path));
}

struct BackgroundPageFixture : SettingsFixture {
    // "pictures": a.jpg, b.png, c.jpg (not a picture inside), notes.txt and .hidden.jpg.
    BackgroundPageFixture()
    {
        // Three of these five files count as images. c.jpg is listed for its name although it
        // cannot be decoded, while notes.txt and the hidden picture are left out.
        writePicture(tree.path(QStringLiteral("pictures/a.jpg")), QSize(600, 400), Qt::red);
        writePicture(tree.path(QStringLiteral("pictures/b.png")), QSize(300, 500), Qt::blue);
        tree.writeFile(QStringLiteral("pictures/c.jpg"), "not a picture");
        tree.writeFile(QStringLiteral("pictures/notes.txt"), "notes");
        writePicture(tree.path(QStringLiteral("pictures/.hidden.jpg")), QSize(60, 40), Qt::green);
        tree.writeFile(QStringLiteral("empty/readme.txt"), "no pictures here");
    }
    QUrl picture(const QString &name) const
    {
        // Builds the file URL in the form selectedImageURL() is compared with; it does not check
        // that the file exists.
        return QUrl::fromLocalFile(tree.path(QStringLiteral("pictures/") + name));
    }
    bool useFolder(BackgroundPage &page, const QString &folder, qsizetype count)
    {
        // Waits until the list in `background`, the thumbnails on the page and their decoding have
        // all caught up, since each follows the one before. False means a timeout. With a count of
        // 0 the two sizes can match before the folder has been read, so a test of an empty folder
        // needs a further wait.
        background.useFolder(tree.path(folder));
        return waitUntil([&] {
            return background.folderImages().size() == count && page.thumbnails().size() == count
                && page.thumbnailsComplete();
        });
    }

    // A member, so it is ready before the constructor body writes the sample files into it.
    TempTree tree;
};

} // namespace

TEST_F(BackgroundPageFixture, AChosenFolderShowsItsPicturesAndAClickChoosesOne)
{
    BackgroundPage page(background);
    // isVisible() is false for a child of a hidden window, so without this the checks for visible
    // cards would fail.
    page.show();
    EXPECT_FALSE(page.folderCard()->isVisible()) << "no folder chosen yet";
    EXPECT_FALSE(page.openFolderButton()->isVisible());
    EXPECT_TRUE(page.vivazoCard()->isSelected());
    EXPECT_EQ(page.imageCardSubtitle()->text(), "Choose a photo or folder");
    EXPECT_FALSE(page.readabilityCard()->isVisible());

    ASSERT_TRUE(useFolder(page, QStringLiteral("pictures"), 3));
    EXPECT_TRUE(page.folderCard()->isVisible());
    EXPECT_TRUE(page.openFolderButton()->isVisible());
    EXPECT_EQ(toolTipAsRead(page.openFolderButton()->toolTip()), tree.path(QStringLiteral("pictures")));
    EXPECT_EQ(page.folderName()->text(), "pictures");
    EXPECT_EQ(page.imageCount()->text(), "3 images");
    EXPECT_FALSE(page.emptyFolderNote()->isVisible());
    QStringList names;
    // A thumbnail's tooltip carries its file name, so this list checks both which files are shown
    // and their order.
    for (BackgroundThumbnail *thumbnail : page.thumbnails())
        names << toolTipAsRead(thumbnail->toolTip());
    EXPECT_EQ(names, QStringList({ "a.jpg", "b.png", "c.jpg" }));
    EXPECT_TRUE(page.thumbnails()[0]->hasPicture());
    EXPECT_TRUE(page.thumbnails()[1]->hasPicture());
    EXPECT_FALSE(page.thumbnails()[2]->hasPicture()) << "an unreadable file keeps the placeholder";

    // The folder's first picture became the background.
    ASSERT_TRUE(waitUntil([&] { return page.thumbnails()[0]->isSelected(); }));
    EXPECT_TRUE(page.imageCard()->isSelected());
    EXPECT_EQ(page.imageCardSubtitle()->text(), "a.jpg");
    EXPECT_TRUE(page.readabilityCard()->isVisible());
    // The picture is loaded after the selection, so the preview needs its own wait; being drawn is
    // a later step, awaited separately below.
    EXPECT_TRUE(waitUntil([&] { return page.preview()->showsPicture(); }));
    EXPECT_EQ(page.preview()->caption(), "Custom Background Preview");
    EXPECT_TRUE(waitUntil([&] { return page.preview()->isDrawn(); })) << "the picture is drawn into the preview";

    // The checks after this click do not wait: the choice has to reach `background`, the rings,
    // the subtitle and the settings before click() returns.
    page.thumbnails()[1]->click();
    EXPECT_EQ(background.selectedImageURL(), picture(QStringLiteral("b.png")));
    EXPECT_TRUE(page.thumbnails()[1]->isSelected());
    EXPECT_FALSE(page.thumbnails()[0]->isSelected()) << "the ring moved";
    EXPECT_EQ(page.imageCardSubtitle()->text(), "b.png");
    EXPECT_EQ(
        Settings::open().value("backgroundSelectedPath").toString(), picture(QStringLiteral("b.png")).toLocalFile());

    // An unreadable picture can still be chosen; the preview then shows the gradient.
    page.thumbnails()[2]->click();
    // The mode stays on the custom image even though the file cannot be read; only the preview
    // falls back.
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::CustomImage);
    EXPECT_TRUE(page.thumbnails()[2]->isSelected());
    // Until loading has ended, "shows no picture" could just mean "not loaded yet", so the test
    // waits for the outcome before checking it.
    ASSERT_TRUE(waitUntil([&] { return page.preview()->isPictureSettled(); }));
    EXPECT_FALSE(page.preview()->showsPicture());
}

TEST_F(BackgroundPageFixture, VivazoAndMyImageSwitchWithoutForgettingThePicture)
{
    BackgroundPage page(background);
    page.show();
    ASSERT_TRUE(useFolder(page, QStringLiteral("pictures"), 3));
    // Nothing is clicked for this: taking the folder's first picture switches the mode by itself.
    ASSERT_TRUE(waitUntil([&] { return background.mode() == CorvalentBackgroundMode::CustomImage; }));

    // Switching to Vivazo changes the mode and hides what belongs to a picture, but leaves the
    // selected file alone. The card below relies on that to switch back.
    page.vivazoCard()->click();
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::Aurora);
    EXPECT_EQ(Settings::open().value("backgroundMode").toString(), "aurora");
    EXPECT_FALSE(page.readabilityCard()->isVisible());
    EXPECT_FALSE(page.preview()->showsPicture());
    EXPECT_EQ(page.preview()->caption(), "Vivazo Preview");
    EXPECT_EQ(page.imageCardSubtitle()->text(), "a.jpg") << "the picture is remembered";

    page.imageCard()->click(); // a picture is remembered: no file dialog
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::CustomImage);
    EXPECT_TRUE(page.readabilityCard()->isVisible());
}

TEST_F(BackgroundPageFixture, TheChooseButtonsTakeWhatIsPickedInTheDialog)
{
    using namespace FileDialogDriver;
    BackgroundPage page(background);
    page.show();

    // Without a picture the image card asks for one; Cancel changes nothing.
    page.imageCard()->click();
    // click() has already returned while the dialog is open, so the page must not run it with
    // exec(), which would block the test here.
    QFileDialog *dialog = waitForDialog(&page);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Choose Background Image");
    EXPECT_EQ(acceptButton(*dialog)->text(), "Use Image");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // value(0) gives an empty string when there is no filter, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(dialog->nameFilters().value(0).contains("*.png"));
    cancelButton(*dialog)->click();
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::Aurora);
    EXPECT_EQ(page.imageCardSubtitle()->text(), "Choose a photo or folder");

    // A typed folder is gone to; a picture clicked there becomes the background.
    page.chooseImageButton()->click();
    dialog = waitForDialog(&page);
    ASSERT_TRUE(dialog);
    // In this file dialog, Return on a folder only enters it, so an entry still has to be clicked
    // and accepted.
    typeAndReturn(*dialog, tree.path(QStringLiteral("pictures")));
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("b.png")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(background.selectedImageURL(), picture(QStringLiteral("b.png")));
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::CustomImage);
    EXPECT_EQ(page.imageCardSubtitle()->text(), "b.png");

    page.chooseFolderButton()->click();
    dialog = waitForDialog(&page);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Choose Background Folder");
    EXPECT_EQ(acceptButton(*dialog)->text(), "Use Folder");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // In the folder dialog the same input accepts the folder, so no click on the accept button
    // follows.
    typeAndReturn(*dialog, tree.path(QStringLiteral("pictures")));
    // Only the number of thumbnails matters here, so the test does not wait for their pictures.
    ASSERT_TRUE(waitUntil([&] { return page.thumbnails().size() == 3; }));
    EXPECT_EQ(page.folderName()->text(), "pictures");
    EXPECT_EQ(page.imageCount()->text(), "3 images");
}

TEST_F(BackgroundPageFixture, AFolderWithoutPicturesSaysSo)
{
    BackgroundPage page(background);
    page.show();
    ASSERT_TRUE(useFolder(page, QStringLiteral("empty"), 0));
    // useFolder() with a count of 0 can return before the folder has been read; the card appearing
    // shows that the page has taken the folder in.
    ASSERT_TRUE(waitUntil([&] { return page.folderCard()->isVisible(); }));
    EXPECT_EQ(page.imageCount()->text(), "0 images");
    EXPECT_TRUE(page.emptyFolderNote()->isVisible());
    EXPECT_EQ(page.emptyFolderNote()->text(), "No supported images found in this folder.");
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::Aurora) << "nothing to choose";

    // A picture added later shows after "Refresh folder".
    writePicture(tree.path(QStringLiteral("empty/late.png")), QSize(40, 40), Qt::yellow);
    // Reads the same folder again without another useFolder() call. The count then goes from "0
    // images" to the singular "1 image".
    page.refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page.thumbnails().size() == 1 && page.thumbnailsComplete(); }));
    EXPECT_EQ(page.imageCount()->text(), "1 image");
    EXPECT_FALSE(page.emptyFolderNote()->isVisible());
}

TEST_F(BackgroundPageFixture, AFolderOfManyPicturesShowsThemAllInOrderWithTheChosenOneRinged)
{
    // More pictures than the page makes thumbnails for at once; the chosen one comes late.
    QStringList names;
    for (int i = 0; i < 75; ++i) {
        // Two digits with a leading zero make the order by name match the order by number:
        // photo-09 comes before photo-10. The hue, i * 4, ends at 296 for the last picture and so
        // stays below the limit of 359.
        names << QStringLiteral("photo-%1.png").arg(i, 2, 10, QLatin1Char('0'));
        writePicture(
            tree.path(QStringLiteral("many/") + names.last()), QSize(30, 20), QColor::fromHsv(i * 4, 200, 200));
    }
    background.useFolder(tree.path(QStringLiteral("many")));
    // The folder has to be read before the selection below, and both happen before the page
    // exists, so the page must build itself from state already present rather than from change
    // signals.
    ASSERT_TRUE(waitUntil([&] { return background.folderImages().size() == 75; }));
    const QUrl chosen = QUrl::fromLocalFile(tree.path(QStringLiteral("many/photo-70.png")));
    background.selectImage(chosen);

    BackgroundPage page(background);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.thumbnailsComplete(); }));
    QStringList shown;
    for (BackgroundThumbnail *thumbnail : page.thumbnails()) {
        shown << toolTipAsRead(thumbnail->toolTip());
        EXPECT_TRUE(thumbnail->hasPicture()) << qPrintable(thumbnail->toolTip());
        // Compares every thumbnail with the chosen URL, so a missing ring and a second ring both
        // fail.
        EXPECT_EQ(thumbnail->isSelected(), thumbnail->url() == chosen) << qPrintable(thumbnail->toolTip());
    }
    EXPECT_EQ(shown, names);
    EXPECT_EQ(page.imageCount()->text(), "75 images");

    // Choosing another folder while thumbnails are still being made shows only the new folder's.
    background.useFolder(tree.path(QStringLiteral("many")));
    // Follows with no wait in between, so the page gets no chance to finish the 75 pictures first.
    background.useFolder(tree.path(QStringLiteral("pictures")));
    ASSERT_TRUE(useFolder(page, QStringLiteral("pictures"), 3));
    // A late thumbnail from the larger folder would push the number above three.
    EXPECT_EQ(page.thumbnails().size(), 3);
}

TEST_F(BackgroundPageFixture, SlidersSpanTheirRanges)
{
    BackgroundPage page(background);
    // The starting values, read before a slider moves. The page is never shown, as texts and
    // values do not depend on visibility.
    EXPECT_EQ(page.transparencyPercentage()->text(), "38%");
    EXPECT_EQ(page.dimmingPercentage()->text(), "34%");
    // Each row ties a slider to its label and to the value it changes in `background`. The values
    // are functions because they must be read again after each move.
    const struct {
        FractionSlider *slider;
        QLabel *percentage;
        std::function<double()> value;
        double minimum, maximum;
        const char *minimumText, *maximumText;
    } cases[] = {
        { page.transparencySlider(), page.transparencyPercentage(), [&] { return background.sidebarTransparency(); },
            0.12, 0.82, "12%", "82%" },
        { page.dimmingSlider(), page.dimmingPercentage(), [&] { return background.dimming(); }, 0.0, 0.75, "0%",
            "75%" },
    };
    for (const auto &c : cases) {
        // Moves to the slider's own ends instead of fixed positions, so the test checks the range
        // the page gave it: the transparency slider must stop at 0.12, shown as "12%", and at
        // 0.82, shown as "82%".
        c.slider->setValue(c.slider->minimum());
        EXPECT_DOUBLE_EQ(c.value(), c.minimum);
        EXPECT_EQ(c.percentage->text(), c.minimumText);
        c.slider->setValue(c.slider->maximum());
        EXPECT_DOUBLE_EQ(c.value(), c.maximum);
        EXPECT_EQ(c.percentage->text(), c.maximumText);
    }
    // The loop leaves the dimming slider at its maximum, so that is the value the settings must
    // hold.
    EXPECT_DOUBLE_EQ(Settings::open().value("backgroundDimming").toDouble(), 0.75);
}

TEST_F(BackgroundPageFixture, ThumbnailsAreDecodedAtTheirCellSize)
{
    writePicture(tree.path(QStringLiteral("large.jpg")), QSize(3000, 2000), Qt::darkCyan);
    writePicture(tree.path(QStringLiteral("tall.png")), QSize(200, 900), Qt::darkMagenta);
    // Pictures fill the cell and the excess is cut. At 88 wide, 3000 × 2000 becomes about 88 × 59
    // and loses a sliver, while 200 × 900 becomes 88 × 396 and keeps only 58 rows.
    const QSize cell(88, 58);
    const QImage wide = PictureThumbnails::decode(tree.path(QStringLiteral("large.jpg")), cell);
    EXPECT_EQ(wide.size(), cell);
    // The centre pixel is compared by hue, with a tolerance of 3 because JPEG does not keep
    // colours exactly.
    EXPECT_NEAR(QColor(wide.pixel(44, 29)).hue(), QColor(Qt::darkCyan).hue(), 3);
    EXPECT_EQ(PictureThumbnails::decode(tree.path(QStringLiteral("tall.png")), cell).size(), cell);
    // An undecodable file and a missing one both give a null image, so a caller can treat them
    // alike.
    EXPECT_TRUE(PictureThumbnails::decode(tree.path(QStringLiteral("pictures/c.jpg")), cell).isNull());
    EXPECT_TRUE(PictureThumbnails::decode(tree.path(QStringLiteral("missing.jpg")), cell).isNull());
}

// Phones' photos in the folder get their thumbnails upright, cut to the cell as any picture is; a
// damaged one keeps the placeholder.
TEST_F(BackgroundPageFixture, HEICPhotosInTheFolderGetUprightThumbnails)
{
    using namespace GalleryFixtures;
    const QString photo = tree.path(QStringLiteral("phone/IMG_0001.HEIC"));
    ASSERT_TRUE(QDir().mkpath(tree.path(QStringLiteral("phone"))));
    ASSERT_TRUE(HeifFixtures::encode(photo, fourColours(400, 200), 6));
    const QByteArray bytes = tree.read(QStringLiteral("phone/IMG_0001.HEIC"));
    // Half the bytes make a damaged photo whose name still counts as an image, so the folder lists
    // two files. The upper-case extension of the other must count as well.
    tree.writeFile(QStringLiteral("phone/cut.heif"), bytes.left(bytes.size() / 2));
    BackgroundPage page(background);
    page.show();

    ASSERT_TRUE(useFolder(page, QStringLiteral("phone"), 2));
    // Keyed by name, so the check does not depend on the order of the two thumbnails.
    QMap<QString, bool> hasPicture;
    for (BackgroundThumbnail *thumbnail : page.thumbnails())
        hasPicture.insert(toolTipAsRead(thumbnail->toolTip()), thumbnail->hasPicture());
    EXPECT_EQ(hasPicture, (QMap<QString, bool> { { "IMG_0001.HEIC", true }, { "cut.heif", false } }));

    // 200 × 400 upright, its middle cut to the wide cell: the top colours above, the bottom ones below.
    const QSize cell(88, 58);
    const QImage thumbnail = PictureThumbnails::decode(photo, cell);
    EXPECT_EQ(thumbnail.size(), cell);
    // At 88 wide the upright photo is 176 high, and the middle 58 rows run from 59 to 117. The
    // colours meet at row 88, so the cut keeps all four. A photo left unturned would put a
    // different colour in each quarter.
    EXPECT_EQ(quadrants(thumbnail), QList<QColor>({ blue, red, yellow, green }));
}
