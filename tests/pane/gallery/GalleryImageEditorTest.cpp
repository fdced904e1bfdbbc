/*
 * Checks the gallery's image editor and the renderer behind it on a small four-colour picture. The
 * editor holds a source and a set of edits; turns, flips and crops change the edits, and the
 * display image is the source rendered with them. The crop refers to the picture after turning and
 * mirroring, so the crop sheet's image is the same render without the crop. Expected colours are
 * listed top-left, top-right, bottom-left, bottom-right.
 */
#include "pane/gallery/GalleryImageEditor.h"

#include "GalleryFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace GalleryFixtures;

namespace {

using Quadrants = QList<QColor>;

// Clamping subtracts fractions, such as 1 - 0.8, which are not exact in binary, so the sides are
// compared with a tiny tolerance.
void expectRect(const QRectF &actual, const QRectF &expected, const char *label)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << label;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << label;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << label;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << label;
}

} // namespace

TEST(GalleryImageEditor, CropRectanglesAreClampedIntoThePicture)
{
    // The size is limited first, to between 0.06 and 1, and the origin is then moved so that the
    // rectangle fits. In the first case the width 0.01 becomes 0.06, x rises from -0.2 to 0, and y
    // drops from 0.5 to 1 - 0.8 = 0.2.
    const struct {
        const char *label;
        QRectF given;
        QRectF stored;
    } cases[] = {
        { "too narrow, off the left and too low", { -0.2, 0.5, 0.01, 0.8 }, { 0, 0.2, 0.06, 0.8 } },
        { "inside stays", { 0.1, 0.2, 0.5, 0.4 }, { 0.1, 0.2, 0.5, 0.4 } },
        { "wider than the picture", { 0.3, 0, 1.7, 1 }, { 0, 0, 1, 1 } },
        { "past the right edge moves back", { 0.8, 0.9, 0.5, 0.5 }, { 0.5, 0.5, 0.5, 0.5 } },
        { "negative size", { 0.5, 0.5, -1, -1 }, { 0.5, 0.5, 0.06, 0.06 } },
    };
    for (const auto &c : cases) {
        GalleryImageEditor editor;
        editor.loadSource(fourColours());
        editor.applyCrop(c.given);
        expectRect(editor.edits().cropRect, c.stored, c.label);
    }
}

TEST(GalleryImageEditor, RotationsThatComeBackAroundLeaveNoEdits)
{
    GalleryImageEditor editor;
    const QImage source = fourColours();
    editor.loadSource(source);
    QSignalSpy edits(&editor, &GalleryImageEditor::editsChanged);
    editor.rotate(-1);
    // Turns are kept in the range 0 to 3, so one turn to the left is stored as three to the right.
    EXPECT_EQ(editor.edits().rotationQuarterTurns, 3);
    EXPECT_TRUE(editor.hasEdits());
    editor.rotate(+1);
    EXPECT_EQ(editor.edits().rotationQuarterTurns, 0);
    EXPECT_FALSE(editor.hasEdits());
    for (int i = 0; i < 4; ++i) {
        editor.rotate(+1);
        // The first three turns leave an edit; the fourth brings the count back to 0, which is no
        // edit at all.
        EXPECT_EQ(editor.hasEdits(), i < 3);
    }
    // One signal for each call: two from the turns back and forth and four from the loop.
    EXPECT_EQ(edits.count(), 6);
    EXPECT_EQ(editor.displayImage(), source);
}

TEST(GalleryImageEditor, RendersTurnsFlipsAndCropsOnThePixels)
{
    // The source: red green / blue yellow, 40 x 20.
    const struct {
        const char *label;
        std::function<void(GalleryImageEditor &)> edit;
        QSize size;
        Quadrants display;
    } cases[] = {
        { "rotate right", [](auto &e) { e.rotate(1); }, { 20, 40 }, { blue, red, yellow, green } },
        { "rotate left", [](auto &e) { e.rotate(-1); }, { 20, 40 }, { green, yellow, red, blue } },
        { "flip horizontally", [](auto &e) { e.toggleHorizontalFlip(); }, { 40, 20 }, { green, red, yellow, blue } },
        { "flip vertically", [](auto &e) { e.toggleVerticalFlip(); }, { 40, 20 }, { blue, yellow, red, green } },
        // The render turns before it mirrors: on screen the flipped picture turns counter-clockwise.
        { "flip then rotate right", [](auto &e) { e.toggleHorizontalFlip(), e.rotate(1); }, { 20, 40 },
            { red, blue, green, yellow } },
        { "rotate right then flip", [](auto &e) { e.rotate(1), e.toggleHorizontalFlip(); }, { 20, 40 },
            { red, blue, green, yellow } },
        // The crop refers to the picture as turned at render time: the left half of the turned
        // picture is the lower half of the source.
        { "left half then rotate right", [](auto &e) { e.applyCrop(QRectF(0, 0, 0.5, 1)), e.rotate(1); }, { 10, 40 },
            { blue, blue, yellow, yellow } },
        { "top-right quarter", [](auto &e) { e.applyCrop(QRectF(0.5, 0, 0.5, 0.5)); }, { 20, 10 },
            { green, green, green, green } },
    };
    for (const auto &c : cases) {
        GalleryImageEditor editor;
        editor.loadSource(fourColours());
        c.edit(editor);
        EXPECT_TRUE(editor.hasEdits()) << c.label;
        EXPECT_EQ(editor.displayImage().size(), c.size) << c.label;
        EXPECT_EQ(quadrants(editor.displayImage()), c.display) << c.label;
        // The crop sheet's picture is the same without the crop.
        GalleryImageEdits uncropped = editor.edits();
        // The unit rectangle stands for the whole picture, so only the turns and flips remain.
        uncropped.cropRect = QRectF(0, 0, 1, 1);
        EXPECT_EQ(editor.cropSourceImage(), renderEditedImage(fourColours(), uncropped, true, 1)) << c.label;
    }
}

TEST(GalleryImageEditor, CropsRoundOutwardsToWholePixels)
{
    GalleryImageEdits edits;
    edits.cropRect = QRectF(0.26, 0.26, 0.26, 0.26); // 10.4 .. 20.8 of 40, 5.2 .. 10.4 of 20
    // Left and top round down, right and bottom round up: columns 10 to 21 and rows 5 to 11, hence
    // 11 x 6. Rounding to the nearest pixel would end at row 10 and lose part of the last one.
    const QImage cropped = renderEditedImage(fourColours(), edits, true, 1);
    EXPECT_EQ(cropped.size(), QSize(11, 6));
    EXPECT_EQ(cropped, fourColours().copy(10, 5, 11, 6));
    // With the third argument false the crop is ignored, though the edits still hold it.
    EXPECT_EQ(renderEditedImage(fourColours(), edits, false, 1), fourColours());
}

TEST(GalleryImageEditor, AlmostTheWholePictureIsNoCrop)
{
    GalleryImageEditor editor;
    editor.loadSource(fourColours());
    editor.applyCrop(QRectF(0.0005, 0, 0.9995, 1));
    // This is the check that needs the tolerance: at 40 pixels wide, rounding outwards would give
    // the whole picture anyway, but the edits would still count as changed.
    EXPECT_FALSE(editor.hasEdits());
    EXPECT_EQ(editor.displayImage(), fourColours());
}

TEST(GalleryImageEditor, ResetAndNewSourcesGoBackToTheUprightPicture)
{
    GalleryImageEditor editor;
    editor.loadSource(fourColours());
    editor.rotate(1);
    editor.toggleVerticalFlip();
    editor.applyCrop(QRectF(0, 0, 0.5, 0.5));
    editor.resetEdits();
    EXPECT_FALSE(editor.hasEdits());
    EXPECT_EQ(editor.displayImage(), fourColours());
    EXPECT_EQ(editor.cropSourceImage(), fourColours());

    // Leaves an edit pending, so that the next load has something to discard.
    editor.rotate(1);
    const QImage other = fourColours(8, 8);
    editor.loadSource(other);
    EXPECT_FALSE(editor.hasEdits());
    EXPECT_EQ(editor.displayImage(), other);

    editor.clearSource();
    EXPECT_TRUE(editor.displayImage().isNull());
    EXPECT_TRUE(editor.cropSourceImage().isNull());
    editor.rotate(1); // edits without a picture render nothing
    EXPECT_TRUE(editor.displayImage().isNull());
}

TEST(GalleryImageEditor, OrientationCodesTurnStoredPixelsUpright)
{
    // Codes 5 to 8 swap width and height. Code 6 turns a quarter to the right, so the stored
    // bottom-left blue becomes the top-left. Code 9 is outside the EXIF range of 1 to 8 and is
    // treated like 1.
    const struct {
        quint32 code;
        QSize size;
        Quadrants upright;
    } cases[] = {
        { 1, { 40, 20 }, { red, green, blue, yellow } },
        { 2, { 40, 20 }, { green, red, yellow, blue } },
        { 3, { 40, 20 }, { yellow, blue, green, red } },
        { 4, { 40, 20 }, { blue, yellow, red, green } },
        { 5, { 20, 40 }, { red, blue, green, yellow } },
        { 6, { 20, 40 }, { blue, red, yellow, green } },
        { 7, { 20, 40 }, { yellow, green, blue, red } },
        { 8, { 20, 40 }, { green, yellow, red, blue } },
        { 9, { 40, 20 }, { red, green, blue, yellow } },
    };
    for (const auto &c : cases) {
        const QImage upright = renderEditedImage(fourColours(), {}, true, c.code);
        EXPECT_EQ(upright.size(), c.size) << c.code;
        EXPECT_EQ(quadrants(upright), c.upright) << c.code;
    }
    // A null source stays null even when the code asks for a turn.
    EXPECT_TRUE(renderEditedImage(QImage(), {}, true, 6).isNull());
}
