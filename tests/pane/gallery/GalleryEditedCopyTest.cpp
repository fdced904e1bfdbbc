/*
 * Checks how an edited gallery picture is saved as a copy: the name proposed, the path and format
 * written, the pixels, and what is left behind by a failure. Sources are built from the
 * four-colour picture, saved through the asynchronous entry point, then read back from disk and
 * compared by size, signature and quadrant colours. The save helper turns an AppError into its
 * text, so an empty string means success. Several tests also compare the source bytes before and
 * after, since saving a copy must not change the original.
 */
#include "pane/gallery/GalleryEditedCopy.h"

#include "platform/AppError.h"
#include "support/HeifFixtures.h"
#include "support/TestSupport.h"

#include "GalleryFixtures.h"

#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cmath>

using namespace GalleryFixtures;

namespace {

QImage readBack(const QString &path)
{
    // QImageReader does not apply an orientation tag unless told to, so this gives the pixels as
    // stored in the copy. A file that cannot be read gives a null image.
    QImageReader reader(path);
    return reader.read();
}

QByteArray firstBytes(const QString &path, int count)
{
    QFile file(path);
    // A file that cannot be opened gives no bytes, which then fails the comparison with a
    // signature instead of ending the test.
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

const QByteArray pngSignature = QByteArray::fromHex("89504e47");
const QByteArray jpegSignature = QByteArray::fromHex("ffd8ff");

// Saves through the asynchronous entry point; the error text when it failed, else empty.
QString save(const QString &source, const QString &destination, const GalleryImageEdits &edits, bool mayReplace = true)
{
    try {
        awaitTask(saveEditedImage(source, destination, edits, mayReplace));
        return {};
    } catch (const AppError &error) {
        // Only AppError becomes text; another kind of exception passes through and fails the test.
        return error.message();
    }
}

} // namespace

TEST(GalleryEditedCopy, TheProposedNameReplacesTheExtension)
{
    // Only the part after the last dot is replaced, so archive.tar.gif keeps its ".tar". A leading
    // dot starts a name, not an extension, so .hidden is kept whole.
    const std::pair<const char *, const char *> cases[] = {
        { "beach.png", "beach-edited.jpg" },
        { "IMG_0001.JPG", "IMG_0001-edited.jpg" },
        { "archive.tar.gif", "archive.tar-edited.jpg" },
        { "plain", "plain-edited.jpg" },
        { ".hidden", ".hidden-edited.jpg" },
    };
    for (const auto &[source, proposed] : cases)
        EXPECT_EQ(proposedEditedImageName(QString::fromLatin1(source)), QLatin1String(proposed)) << source;
}

TEST(GalleryEditedCopy, ANameWithoutAPictureExtensionGetsTheChosenType)
{
    // A typed PNG or JPEG extension wins over the chosen type, whatever its case. Any other ending
    // is kept and the chosen one added, so beach.gif becomes beach.gif.jpg. The dot in the folder
    // /p.png does not count, since only the last path component is looked at.
    const struct {
        const char *typed;
        EditedImageFormat chosen;
        const char *written;
    } cases[] = {
        { "/p/beach-edited.jpg", EditedImageFormat::png, "/p/beach-edited.jpg" },
        { "/p/beach.PNG", EditedImageFormat::jpeg, "/p/beach.PNG" },
        { "/p/beach.jpeg", EditedImageFormat::png, "/p/beach.jpeg" },
        { "/p/beach", EditedImageFormat::png, "/p/beach.png" },
        { "/p/beach", EditedImageFormat::jpeg, "/p/beach.jpg" },
        { "/p/beach.gif", EditedImageFormat::jpeg, "/p/beach.gif.jpg" },
        { "/p.png/beach", EditedImageFormat::jpeg, "/p.png/beach.jpg" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(editedImagePath(QString::fromLatin1(c.typed), c.chosen), QLatin1String(c.written)) << c.typed;
}

TEST(GalleryEditedCopy, ASidewaysJPEGIsSavedUprightWithTheEditsOnTop)
{
    TempTree tree;
    const QString photo = tree.writeFile(QStringLiteral("photo.jpg"), jpegWithOrientation(fourColours(400, 200), 6));
    // Confirms that Qt sees the tag in the fixture; without it the upright checks below would
    // prove nothing.
    ASSERT_EQ(QImageReader(photo).transformation(), QImageIOHandler::TransformationRotate90);
    const QByteArray original = tree.read(QStringLiteral("photo.jpg"));

    // Upright the photo reads blue red / yellow green, 200 x 400; flipped: red blue / green yellow.
    GalleryImageEdits edits;
    edits.isFlippedHorizontally = true;
    edits.cropRect = QRectF(0, 0, 1, 0.5); // the upper half of the upright picture
    const QString copy = tree.path(QStringLiteral("photo-edited.jpg"));
    EXPECT_EQ(save(photo, copy, edits), QString());
    EXPECT_EQ(firstBytes(copy, 3), jpegSignature);
    // The turn is now in the pixels, so the copy must not carry the tag as well, or viewers would
    // turn it a second time.
    EXPECT_EQ(QImageReader(copy).transformation(), QImageIOHandler::TransformationNone);
    const QImage written = readBack(copy);
    // The upper half of 200 x 400 is 200 x 200. Cropping the stored 400 x 200 pixels before the
    // turn would keep 400 x 100 instead.
    EXPECT_EQ(written.size(), QSize(200, 200));
    const QList<QColor> top = quadrants(written);
    EXPECT_EQ(top, QList<QColor>({ red, blue, red, blue }));
    EXPECT_EQ(tree.read(QStringLiteral("photo.jpg")), original);
}

// A phone's photo is saved as JPEG, turned as the preview showed it: by the camera's tag, or by the
// file's own rotation when it has one (which the tag then repeats).
TEST(GalleryEditedCopy, AHEICPhotoIsSavedUprightAsJPEGWithTheEditsOnTop)
{
    TempTree tree;
    const QString sideways = tree.path(QStringLiteral("IMG_0002.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(sideways, fourColours(400, 200), 6));
    // This file has both the tag and its own rotation, and must come out like the first. Applying
    // both would turn it by 180 degrees, leaving it 400 x 200 and its upper half 400 x 100, which
    // the size check below catches.
    const QString phone = tree.writeFile(
        QStringLiteral("IMG_0003.HEIC"), HeifFixtures::withRotation(tree.read(QStringLiteral("IMG_0002.HEIC")), 3));
    EXPECT_EQ(proposedEditedImageName(QStringLiteral("IMG_0002.HEIC")), QStringLiteral("IMG_0002-edited.jpg"));
    GalleryImageEdits edits;
    edits.isFlippedHorizontally = true;
    edits.cropRect = QRectF(0, 0, 1, 0.5);
    for (const QString &source : { sideways, phone }) {
        SCOPED_TRACE(source.toStdString());
        const QByteArray original = tree.read(source);
        // Both passes write the same name, so the second also replaces an existing copy, which the
        // helper allows by default.
        const QString copy = tree.path(QStringLiteral("edited.jpg"));
        EXPECT_EQ(save(source, copy, edits), QString());
        EXPECT_EQ(firstBytes(copy, 3), jpegSignature);
        const QImage written = readBack(copy);
        EXPECT_EQ(written.size(), QSize(200, 200));
        EXPECT_EQ(quadrants(written), QList<QColor>({ red, blue, red, blue }));
        EXPECT_EQ(tree.read(source), original);
    }
    // A HEIC that cannot be decoded fails like any picture.
    const QString cut
        = tree.writeFile(QStringLiteral("cut.heic"), tree.read(QStringLiteral("IMG_0002.HEIC")).left(300));
    EXPECT_EQ(
        save(cut, tree.path(QStringLiteral("cut-edited.jpg")), edits), QStringLiteral("Could not save edited image"));
    // The decode failure must not leave an empty or partial copy under the new name.
    EXPECT_FALSE(tree.exists(QStringLiteral("cut-edited.jpg")));
}

TEST(GalleryEditedCopy, TheDestinationsExtensionChoosesTheFormat)
{
    TempTree tree;
    const QString source = tree.path(QStringLiteral("beach.png"));
    ASSERT_TRUE(fourColours().save(source, "PNG"));
    GalleryImageEdits edits;
    // One turn to the right makes red green / blue yellow into blue red / yellow green, the order
    // expected of each copy below.
    edits.rotationQuarterTurns = 1;
    const std::pair<const char *, QByteArray> cases[] = {
        { "copy.png", pngSignature },
        { "copy.PNG", pngSignature },
        { "copy.jpg", jpegSignature },
        { "copy.JPEG", jpegSignature },
    };
    for (const auto &[name, signature] : cases) {
        const QString destination = tree.path(QString::fromLatin1(name));
        ASSERT_EQ(save(source, destination, edits), QString()) << name;
        // The signature shows which encoder really ran; the name alone would not reveal a JPEG
        // written into a .png file.
        EXPECT_EQ(firstBytes(destination, signature.size()), signature) << name;
        EXPECT_EQ(quadrants(readBack(destination)), QList<QColor>({ blue, red, yellow, green })) << name;
    }
    // PNG keeps the pixels exactly.
    EXPECT_EQ(readBack(tree.path(QStringLiteral("copy.png"))).convertToFormat(QImage::Format_RGB32),
        renderEditedImage(fourColours(), edits, true, 1));
}

TEST(GalleryEditedCopy, FailuresLeaveTheDestinationAsItWas)
{
    TempTree tree;
    const QString source = tree.path(QStringLiteral("beach.png"));
    ASSERT_TRUE(fourColours().save(source, "PNG"));
    const QByteArray original = tree.read(QStringLiteral("beach.png"));
    const QString undecodable = tree.writeFile(QStringLiteral("broken.png"), "not a picture");
    const QString existing = tree.writeFile(QStringLiteral("existing.jpg"), "keep me");
    // The link has another name but leads to the source, so comparing the path strings would not
    // be enough to protect the original.
    const QString link = tree.makeLink(QStringLiteral("link.png"), source);
    // A plain file where the destination needs a folder, so nothing can be created below it.
    tree.writeFile(QStringLiteral("a-file"), "x");
    GalleryImageEdits edits;
    edits.isFlippedVertically = true;

    const struct {
        const char *label;
        QString source;
        QString destination;
    } cases[] = {
        { "undecodable source", undecodable, existing },
        { "missing source", tree.path(QStringLiteral("gone.png")), tree.path(QStringLiteral("new.jpg")) },
        { "the source itself", source, source },
        { "a link to the source", source, link },
        { "a folder that cannot exist", source, tree.path(QStringLiteral("a-file/copy.jpg")) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(save(c.source, c.destination, edits), QStringLiteral("Could not save edited image")) << c.label;
    // A name the user did not confirm replacing.
    EXPECT_EQ(save(source, existing, edits, false), QStringLiteral("Could not save edited image"));
    // The bytes are compared after all the failed saves, including those aimed at the source
    // directly and through the link.
    EXPECT_EQ(tree.read(QStringLiteral("beach.png")), original);
    EXPECT_EQ(tree.read(QStringLiteral("existing.jpg")), "keep me");
    EXPECT_FALSE(tree.exists(QStringLiteral("new.jpg")));
    // The full listing also shows that no extra file was left beside the fixtures by a failed
    // save.
    EXPECT_EQ(
        entryNames(tree.path()), QStringList({ "a-file", "beach.png", "broken.png", "existing.jpg", "link.png" }));
}

TEST(GalleryEditedCopy, TheFullResolutionReadMayPassQtsUsualLimitForThatReadOnly)
{
    TempTree tree;
    // The limit is in megabytes and belongs to the whole process, not to one reader.
    const int usualLimit = QImageReader::allocationLimit();
    // Zero would mean no limit at all, and then no picture could exceed it.
    ASSERT_GT(usualLimit, 0);
    // Just larger than the usual limit once decoded (4 bytes a pixel), yet small on disk.
    const int side = int(std::sqrt(usualLimit * 1024.0 * 1024.0 / 4)) + 64;
    // With a limit of 256, for example, the side is 8192 + 64 = 8256, and 8256 x 8256 x 4 bytes is
    // about 260 MB.
    const QString source = tree.path(QStringLiteral("large.png"));
    // Colour type 2 forces full RGB. A picture of a single colour could otherwise be written with
    // a palette, decode to fewer bytes and stay below the limit.
    ASSERT_TRUE(convert({ QStringLiteral("-size"), QStringLiteral("%1x%1").arg(side), QStringLiteral("xc:red"),
        QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("-define"), QStringLiteral("png:color-type=2"),
        source }));
    ASSERT_TRUE(QImageReader(source).read().isNull()) << "the fixture should exceed the usual limit";

    GalleryImageEdits edits;
    edits.cropRect = QRectF(0, 0, 0.1, 0.1);
    const QString copy = tree.path(QStringLiteral("large-edited.png"));
    EXPECT_EQ(save(source, copy, edits), QString());
    const QSize written = QImageReader(copy).size();
    // A tenth of the side is rarely a whole number of pixels, so rounding may add up to one.
    EXPECT_NEAR(written.width(), side / 10.0, 1);
    EXPECT_NEAR(written.height(), side / 10.0, 1);
    // A limit left raised would apply to every later read in the process, so the save has to put
    // it back.
    EXPECT_EQ(QImageReader::allocationLimit(), usualLimit);
}
