/*
 * Checks the background from the stored choice to the drawn pixels: BackgroundManager picks and
 * loads a picture, and CorvalentBackground decides from it, the theme and the settings what to
 * show. Loading and folder listing finish later than the calls that start them, so tests wait for
 * the state or count signals. Some tests destroy one manager and build another, which stands for a
 * restart because the choice passes between them through Settings. The decision table and the
 * readers of desktop wallpaper settings are tested as plain functions, without a window.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "pane/gallery/GalleryFixtures.h"
#include "platform/DesktopPicture.h"
#include "support/HeifFixtures.h"
#include "views/window/CorvalentBackground.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

struct BackgroundFixture : WindowFixture {
    // A small real picture of one colour.
    QString writeImage(const QString &relative, QColor color = Qt::red)
    {
        const QString path = pictures.writeFile(relative);
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(color);
        // The lower-cased suffix decides, so Alpha.JPG is a true JPEG, and other suffixes get PNG.
        // Pictures written here whose pixels are compared are PNG, as JPEG is lossy.
        const QByteArray format = QFileInfo(relative).suffix().toLower() == QLatin1String("jpg") ? "JPG" : "PNG";
        EXPECT_TRUE(image.save(path, format.constData()));
        return path;
    }

    // The image a new manager restores from the stored choice, once it has looked at the disk.
    static std::optional<QUrl> restoredImage()
    {
        // This manager lives for the length of the call and its URL is returned by value. The wait
        // is needed because the stored choice is checked against the disk after construction.
        BackgroundManager manager;
        EXPECT_TRUE(waitUntil([&] { return manager.selectedImageURL().has_value(); }));
        return manager.selectedImageURL();
    }

    static QStringList names(const QList<QUrl> &urls)
    {
        QStringList result;
        for (const QUrl &url : urls)
            result << url.fileName();
        return result;
    }

    TempTree pictures;
};

} // namespace

TEST_F(BackgroundFixture, AFreshHomeGivesTheAuroraAndWritesNothing)
{
    BackgroundManager manager;
    EXPECT_EQ(manager.mode(), CorvalentBackgroundMode::Aurora);
    EXPECT_DOUBLE_EQ(manager.dimming(), 0.34);
    EXPECT_DOUBLE_EQ(manager.sidebarTransparency(), 0.38);
    EXPECT_FALSE(manager.selectedImageURL());
    EXPECT_TRUE(Settings::open().allKeys().isEmpty());

    manager.setDimming(1.7);
    EXPECT_EQ(Settings::open().value(QStringLiteral("backgroundDimming")).toDouble(), 1.7) << "stored unchanged";
    Settings::open().setValue(QStringLiteral("backgroundMode"), QStringLiteral("sunset"));
    // An unknown mode name counts as Aurora. A new manager reads it, standing for the next start.
    EXPECT_EQ(BackgroundManager().mode(), CorvalentBackgroundMode::Aurora);
}

TEST_F(BackgroundFixture, FolderImagesAreRegularImageFilesInNameOrder)
{
    // b10 is written before b9 and also sorts before it character by character. The expected order
    // b9, b10 shows that digits are compared as numbers.
    writeImage(QStringLiteral("b10.png"));
    writeImage(QStringLiteral("b9.png"));
    writeImage(QStringLiteral("Alpha.JPG"));
    // From here on come the things to leave out: a hidden picture, a .bmp file, a folder with a
    // picture's name, and the picture inside it, which shows that the listing does not go into
    // subfolders.
    writeImage(QStringLiteral(".hidden.png"));
    pictures.writeFile(QStringLiteral("notes.bmp"), "BM");
    pictures.makeFolder(QStringLiteral("holiday.jpg"));
    writeImage(QStringLiteral("holiday.jpg/inside.png"));
    EXPECT_EQ(names(BackgroundManager::imagesInFolder(pictures.path())),
        (QStringList { QStringLiteral("Alpha.JPG"), QStringLiteral("b9.png"), QStringLiteral("b10.png") }));
    EXPECT_TRUE(BackgroundManager::imagesInFolder(pictures.path(QStringLiteral("missing"))).isEmpty());
}

TEST_F(BackgroundFixture, ChoosingAFolderShowsItsFirstImage)
{
    writeImage(QStringLiteral("b.png"), Qt::blue);
    const QString first = writeImage(QStringLiteral("a.png"), Qt::green);
    TempTree empty;
    BackgroundManager manager;

    // The folder is listed off the GUI thread: the first change names it, the second lists it.
    QSignalSpy folderChanges(&manager, &BackgroundManager::folderChanged);
    manager.useFolder(empty.path());
    ASSERT_TRUE(waitUntil([&] { return folderChanges.count() == 2; }));
    EXPECT_EQ(manager.mode(), CorvalentBackgroundMode::Aurora) << "a folder without images changes nothing";
    EXPECT_FALSE(manager.selectedImageURL());

    manager.useFolder(pictures.path());
    ASSERT_TRUE(waitUntil([&] { return manager.selectedImageURL().has_value(); }));
    EXPECT_EQ(manager.mode(), CorvalentBackgroundMode::CustomImage);
    EXPECT_EQ(manager.selectedImageURL(), QUrl::fromLocalFile(first));
    ASSERT_TRUE(waitUntil([&] { return !manager.selectedImage().isNull(); }));
    EXPECT_EQ(manager.selectedImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(BackgroundFixture, ANewerChoiceWinsOverAnOlderLoad)
{
    const QString red = writeImage(QStringLiteral("red.png"), Qt::red);
    const QString blue = writeImage(QStringLiteral("blue.png"), Qt::blue);
    BackgroundManager manager;
    QSignalSpy loaded(&manager, &BackgroundManager::selectedImageChanged);
    // Both calls come before the event loop runs again, so the blue choice overtakes the red load.
    // One signal in all means that the older result is dropped and not shown briefly.
    manager.useImage(red);
    manager.useImage(blue);
    ASSERT_TRUE(waitUntil([&] { return !manager.selectedImage().isNull(); }));
    EXPECT_EQ(manager.selectedImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(loaded.count(), 1) << "the red picture never shows";
}

TEST_F(BackgroundFixture, RestoresTheChoiceAtStart)
{
    writeImage(QStringLiteral("a.png"));
    const QString second = writeImage(QStringLiteral("b.png"));
    const QString single = writeImage(QStringLiteral("single/pic.png"));
    {
        // The scope ends this manager before another reads the store. selectImage() follows
        // useFolder() at once, before the folder's list can be delivered, and its choice must
        // still win over the folder's first image, a.png.
        BackgroundManager manager;
        manager.useImage(single);
        manager.useFolder(pictures.path());
        manager.selectImage(QUrl::fromLocalFile(second));
    }
    EXPECT_EQ(restoredImage(), QUrl::fromLocalFile(second)) << "through the folder";

    // Without the folder the image chosen on its own wins over the stored path.
    Settings::open().setValue(QStringLiteral("backgroundFolderBookmark"), pictures.path(QStringLiteral("gone")));
    // The stored values are tried in turn: the selected image through its folder, then the image
    // chosen on its own, then the bare path. With the folder gone pic.png is restored, and with
    // its entry removed as well b.png is.
    EXPECT_EQ(restoredImage(), QUrl::fromLocalFile(single));
    Settings::open().remove(QStringLiteral("backgroundImageBookmark"));
    EXPECT_EQ(restoredImage(), QUrl::fromLocalFile(second)) << "then the stored path";
}

TEST_F(BackgroundFixture, AVanishedImageFallsBackToTheAuroraAndStoresIt)
{
    const QString path = writeImage(QStringLiteral("pic.png"));
    {
        BackgroundManager manager;
        manager.useImage(path);
    }
    ASSERT_TRUE(QFile::remove(path));
    QDir().mkdir(path); // a folder of that name is no picture either
    BackgroundManager manager;
    // The manager starts from the stored custom image and falls back once the file has been
    // checked. The new mode is written back, so the next start begins with the aurora.
    ASSERT_TRUE(waitUntil([&] { return manager.mode() == CorvalentBackgroundMode::Aurora; }));
    EXPECT_FALSE(manager.selectedImageURL());
    EXPECT_EQ(Settings::open().value(QStringLiteral("backgroundMode")).toString(), QStringLiteral("aurora"));
}

// A phone's photo becomes the background upright, decoded just large enough to cover the screen
// rather than whole, and fills the window; a damaged one leaves no picture and the aurora shows.
TEST_F(BackgroundFixture, AHEICPhotoIsDecodedUprightAtTheScreensSizeAndDrawn)
{
    using namespace GalleryFixtures;
    const QString photo = pictures.path(QStringLiteral("IMG_0001.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(photo, fourColours(2000, 1000), 6));
    const QByteArray bytes = pictures.read(QStringLiteral("IMG_0001.HEIC"));
    const QString cut = pictures.writeFile(QStringLiteral("cut.heic"), bytes.left(bytes.size() / 2));
    BackgroundManager manager;
    // Dimming would darken the colours that the grab of the view is compared with.
    manager.setDimming(0);
    CorvalentBackground view(manager, theme, settings, false);
    // The same 1:2 shape as the upright photo, so the photo fills the view without cropping and
    // each colour keeps its quarter.
    view.resize(150, 300);

    manager.useImage(photo);
    ASSERT_TRUE(waitUntil([&] { return !manager.selectedImage().isNull(); }));
    // The size expected next depends on this screen. Covering 800 x 800 takes the larger of
    // 800/1000 and 800/2000, which is 0.8, so the photo comes out at 800 x 1600; fitting it inside
    // would give 400 x 800.
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(800, 800)) << "the offscreen platform's screen";
    // 1000 x 2000 upright: as wide as the screen, and taller than it.
    EXPECT_EQ(manager.selectedImage().size(), QSize(800, 1600));
    EXPECT_EQ(quadrants(manager.selectedImage()), QList<QColor>({ blue, red, yellow, green }));
    EXPECT_EQ(view.picture(), CorvalentBackground::Picture::AuroraWithImage);
    EXPECT_EQ(quadrants(view.grab().toImage()), QList<QColor>({ blue, red, yellow, green }));

    // Made after the first photo has loaded, so the signal awaited belongs to the damaged one. A
    // failed load must emit it too, or the wait fails after 30 seconds.
    QSignalSpy loaded(&manager, &BackgroundManager::selectedImageChanged);
    manager.useImage(cut);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(manager.selectedImage().isNull());
    EXPECT_EQ(manager.selectedImageURL(), QUrl::fromLocalFile(cut));
    EXPECT_EQ(view.picture(), CorvalentBackground::Picture::Aurora);
}

// With clear glass, full screen shows the desktop picture if there is one, with or without a
// compositor; otherwise a compositor makes the window clear, even over a custom image. Without
// clear glass, or without a compositor outside full screen, a custom image is drawn with the
// aurora. The plain aurora remains when no image is chosen or the chosen one has not loaded.
TEST(CorvalentBackgroundPicture, Rules)
{
    using Picture = CorvalentBackground::Picture;
    const struct {
        bool glassClear, compositor, fullScreen, desktopPicture, customImage, hasImage;
        Picture picture;
    } cases[] = {
        { true, true, false, true, true, true, Picture::Clear },
        { true, true, true, true, false, false, Picture::DesktopPicture },
        { true, true, true, false, false, false, Picture::Clear },
        { true, false, false, false, true, true, Picture::AuroraWithImage },
        { true, false, true, true, false, false, Picture::DesktopPicture },
        { false, true, true, true, false, false, Picture::Aurora },
        { false, true, false, false, true, true, Picture::AuroraWithImage },
        { false, true, false, false, true, false, Picture::Aurora },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CorvalentBackground::picture(
                      c.glassClear, c.compositor, c.fullScreen, c.desktopPicture, c.customImage, c.hasImage),
            c.picture);
}

TEST(DesktopPictureSetting, ReadsEachDesktopsOwnFormat)
{
    // The output is a quoted string with a newline: the quotes go, the file URL becomes a path and
    // %20 a space.
    EXPECT_EQ(DesktopPicture::fromGSettingsOutput("'file:///usr/share/backgrounds/a%20b.jpg'\n"),
        QStringLiteral("/usr/share/backgrounds/a b.jpg"));
    EXPECT_EQ(DesktopPicture::fromGSettingsOutput("''\n"), std::nullopt);
    // Image stands in two groups, and the one in the wallpaper group counts although the other
    // comes first.
    EXPECT_EQ(DesktopPicture::fromPlasmaConfig("[Containments][1][General]\nImage=file:///not/this.png\n"
                                               "[Containments][1][Wallpaper][org.kde.image][General]\n"
                                               "Image=file:///home/u/wall.png\n"),
        QStringLiteral("/home/u/wall.png"));
    EXPECT_EQ(DesktopPicture::fromXfceChannel(
                  "<?xml version=\"1.0\"?><channel name=\"xfce4-desktop\"><property name=\"backdrop\">"
                  "<property name=\"last-image\" type=\"string\" value=\"/usr/share/xfce/w.svg\"/>"
                  "</property></channel>"),
        QStringLiteral("/usr/share/xfce/w.svg"));
    EXPECT_EQ(DesktopPicture::fromXfceChannel("not xml"), std::nullopt);
}

TEST_F(BackgroundFixture, FullScreenGlassShowsTheDesktopsWallpaper)
{
    const QString wallpaper = writeImage(QStringLiteral("wall.png"), Qt::cyan);
    // Selects the Xfce reader, whose channel file is written below. The variable is removed at the
    // end because the whole process shares the environment.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    pictures.writeFile(QStringLiteral("unused"));
    const QString channel = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml");
    QDir().mkpath(QFileInfo(channel).path());
    QFile file(channel);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("<channel><property name=\"last-image\" value=\"%1\"/></channel>").arg(wallpaper).toUtf8());
    file.close();

    BackgroundManager manager;
    // The desktop picture needs the Glass theme, this clear setting and full screen together, and
    // full screen is still off.
    theme.setTheme(AppTheme::Glass);
    settings.setValue(AppearanceSettings::Key::GlassBackgroundClear, true);
    CorvalentBackground view(manager, theme, settings, false);
    EXPECT_TRUE(view.desktopPicture().isNull()) << "not read outside full screen";
    settings.setValue(AppearanceSettings::Key::FullScreen, true);
    ASSERT_TRUE(waitUntil([&] { return !view.desktopPicture().isNull(); }));
    EXPECT_EQ(view.picture(), CorvalentBackground::Picture::DesktopPicture);
    EXPECT_EQ(view.desktopPicture().pixelColor(0, 0), QColor(Qt::cyan));
    qunsetenv("XDG_CURRENT_DESKTOP");
}

TEST_F(BackgroundFixture, GlassClearOnlyUnderTheGlassTheme)
{
    BackgroundManager manager;
    CorvalentBackground view(manager, theme, settings, true);
    QSignalSpy clearChanges(&view, &CorvalentBackground::wantsClearWindowChanged);
    // The setting comes on before the theme is Glass, so nothing changes yet. The count of 1 below
    // means that neither this line nor the switch to Dark emits a change, while the switch to
    // Glass does.
    settings.setValue(AppearanceSettings::Key::GlassBackgroundClear, true);
    theme.setTheme(AppTheme::Dark);
    EXPECT_FALSE(view.wantsClearWindow());
    theme.setTheme(AppTheme::Glass);
    EXPECT_TRUE(view.wantsClearWindow());
    EXPECT_EQ(clearChanges.count(), 1);
    settings.setValue(AppearanceSettings::Key::GlassBackgroundClear, false);
    EXPECT_FALSE(view.wantsClearWindow());
}
