/*
 * Checks the app's fixed colours and the glowing backdrop drawn from them. Palette colours are
 * compared channel by channel, and the backdrop's layer values are pinned for the light and dark
 * schemes. Its pictures are then compared with a reference that `renderLayered` paints step by
 * step, through `paintLayers` into an image and through a grabbed widget. Later tests lean on the
 * geometry pinned earlier: pixel (0, 0) of a 1200 × 800 view shows the base colour alone, so it
 * also tells how far a scheme change has come.
 */
#include "app/AuroraBackground.h"
#include "app/ColorPalette.h"
#include "app/ThemeManager.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
};

// The name is streamed into each check, so a failure tells which colour is off. Alpha must be 255,
// so a translucent colour with the right red, green and blue still fails.
void expectRgb(const QColor &color, Rgb expected, const char *name)
{
    EXPECT_EQ(color.red(), expected.r) << name;
    EXPECT_EQ(color.green(), expected.g) << name;
    EXPECT_EQ(color.blue(), expected.b) << name;
    EXPECT_EQ(color.alpha(), 255) << name;
}

// The tolerance is finer than QColor's 16-bit step, so this suits fractions stored exactly, such
// as 1. A value like 0.953 comes back about 0.000002 off and would fail here.
void expectFractions(const QColor &color, double r, double g, double b, const char *name)
{
    EXPECT_NEAR(color.redF(), r, 1e-6) << name;
    EXPECT_NEAR(color.greenF(), g, 1e-6) << name;
    EXPECT_NEAR(color.blueF(), b, 1e-6) << name;
    EXPECT_EQ(color.alpha(), 255) << name;
}

// Takes a copy, so the layer keeps its own alpha while its red, green and blue are compared with
// the opaque accent.
QRgb opaque(QColor color)
{
    color.setAlpha(255);
    return color.rgb();
}

// The backdrop drawn the plain way: base, each glow and the wash over the whole view in turn.
// Blending rounds differently per format, so the reference takes the format of what it is compared to.
QImage renderLayered(const AuroraBackground::Layers &layers, QSize size, QImage::Format format)
{
    // The image starts with undefined pixels. Filling it with the opaque base first gives the
    // translucent layers something defined to blend with.
    QImage image(size, format);
    QPainter painter(&image);
    const QRectF rect(QPointF(), size);
    painter.fillRect(rect, layers.base);
    for (const auto &glow : { layers.tealGlow, layers.purpleGlow }) {
        // Centres are fractions of the view while radii are pixels. On 1200 × 800 the purple
        // centre (0.18, 1.05) becomes (216, 840), which is 40 pixels below the bottom edge.
        QRadialGradient gradient(
            QPointF(glow.unitCenter.x() * size.width(), glow.unitCenter.y() * size.height()), glow.endRadius);
        QColor clear = glow.color;
        clear.setAlpha(0);
        gradient.setColorAt(0, glow.color);
        // Gradient stops are fractions of the end radius: teal stays at full strength up to 10 /
        // 520 ≈ 0.019 and fades from there to the rim.
        gradient.setColorAt(glow.startRadius / glow.endRadius, glow.color);
        gradient.setColorAt(1, clear);
        painter.fillRect(rect, gradient);
    }
    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    QColor clear = layers.blueWash.color;
    clear.setAlpha(0);
    wash.setColorAt(0, clear);
    wash.setColorAt(1, layers.blueWash.color);
    painter.fillRect(rect, wash);
    return image;
}

// The largest difference of any channel between `image` and `reference` inside `area`.
int largestDifference(const QImage &image, const QImage &reference, const QRect &area)
{
    int largest = 0;
    // `QRect::bottom()` and `right()` are the last row and column inside the area, hence `<=`: top
    // 501 with height 170 ends at 670. Both images must cover the area.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // `pixel` converts from the image's own format to 8-bit channels. Alpha is left out of
            // the comparison.
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
        }
    return largest;
}

QImage render(const AuroraBackground::Layers &layers, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // Black shows up as a difference wherever `paintLayers` leaves a pixel uncovered.
    image.fill(Qt::black);
    QPainter painter(&image);
    AuroraBackground::paintLayers(painter, QRectF(QPointF(), size), layers);
    return image;
}

} // namespace

TEST(ColorPalette, AccentsAreTheExactEightBitValues)
{
    expectRgb(ColorPalette::indigo, { 88, 73, 244 }, "indigo");
    expectRgb(ColorPalette::blue, { 31, 139, 255 }, "blue");
    expectRgb(ColorPalette::cyan, { 22, 207, 235 }, "cyan");
    expectRgb(ColorPalette::purple, { 151, 71, 255 }, "purple");
    expectRgb(ColorPalette::green, { 75, 208, 104 }, "green");
    expectRgb(ColorPalette::rose, { 255, 75, 111 }, "rose");
    expectRgb(ColorPalette::amber, { 255, 184, 53 }, "amber");
    expectRgb(ColorPalette::teal, { 24, 214, 198 }, "teal");
}

TEST(ColorPalette, SurfacesAndFolderColoursKeepTheirFractions)
{
    // QColor keeps 16 bits per channel, so fractions come back within 1/65535.
    const double step = 1.0 / 65535;
    const struct {
        const QColor &color;
        double r, g, b;
        const char *name;
    } cases[] = {
        { ColorPalette::lightGray, 0.953, 0.953, 0.953, "lightGray" },
        { ColorPalette::white, 1, 1, 1, "white" },
        { ColorPalette::frost, 0.969, 0.976, 0.988, "frost" },
        { ColorPalette::lightGold, 1, 0.85, 0.41, "lightGold" },
        { ColorPalette::gold, 1, 0.76, 0.18, "gold" },
        { ColorPalette::bronze, 0.85, 0.6, 0.24, "bronze" },
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(c.color.redF(), c.r, step) << c.name;
        EXPECT_NEAR(c.color.greenF(), c.g, step) << c.name;
        EXPECT_NEAR(c.color.blueF(), c.b, step) << c.name;
        EXPECT_EQ(c.color.alpha(), 255) << c.name;
    }
    // `windowBackground()` has to follow the palette installed at the moment of the call, so it is
    // read once after each switch. The application is left with the light palette.
    QApplication::setPalette(ThemeManager::darkPalette());
    EXPECT_EQ(ColorPalette::windowBackground(), ThemeManager::darkPalette().color(QPalette::Window));
    QApplication::setPalette(ThemeManager::lightPalette());
    EXPECT_EQ(ColorPalette::windowBackground(), ThemeManager::lightPalette().color(QPalette::Window));
}

TEST(AuroraBackground, LayersHaveTheExactColoursGeometryAndOpacities)
{
    // Only the base and the three opacities differ between the schemes; centres, radii and hues
    // are expected to be the same in both.
    const struct {
        bool dark;
        double teal, purple, blue;
    } cases[] = { { false, 0.035, 0.025, 0.015 }, { true, 0.28, 0.22, 0.07 } };
    for (const auto &c : cases) {
        const auto layers = AuroraBackground::layers(c.dark);
        if (c.dark) {
            expectRgb(layers.base, { 6, 16, 28 }, "dark base");
        } else {
            expectFractions(layers.base, 1, 1, 1, "light base");
        }
        EXPECT_EQ(opaque(layers.tealGlow.color), ColorPalette::teal.rgb());
        // Alpha is held in 16 bits too, so 0.035 may come back up to one step away.
        EXPECT_NEAR(layers.tealGlow.color.alphaF(), c.teal, 1.0 / 65535);
        EXPECT_EQ(layers.tealGlow.unitCenter, QPointF(0.0, 1.0));
        EXPECT_EQ(layers.tealGlow.startRadius, 10.0);
        EXPECT_EQ(layers.tealGlow.endRadius, 520.0);
        EXPECT_EQ(opaque(layers.purpleGlow.color), ColorPalette::purple.rgb());
        EXPECT_NEAR(layers.purpleGlow.color.alphaF(), c.purple, 1.0 / 65535);
        EXPECT_EQ(layers.purpleGlow.unitCenter, QPointF(0.18, 1.05));
        EXPECT_EQ(layers.purpleGlow.startRadius, 12.0);
        EXPECT_EQ(layers.purpleGlow.endRadius, 330.0);
        EXPECT_EQ(opaque(layers.blueWash.color), ColorPalette::blue.rgb());
        EXPECT_NEAR(layers.blueWash.color.alphaF(), c.blue, 1.0 / 65535);
    }
}

TEST(AuroraBackground, DrawsTheBaseWhereNoGlowReachesAndTintsTheBottomLeadingCorner)
{
    // 1200 × 800: the top-left corner lies beyond both glows and at the clear end of the wash.
    const QSize size(1200, 800);
    for (bool dark : { false, true }) {
        const auto layers = AuroraBackground::layers(dark);
        const QImage image = render(layers, size);
        // The corner is 800 pixels from the teal centre at (0, 800), whose reach is 520, and about
        // 867 from the purple one at (216, 840), whose reach is 330.
        EXPECT_EQ(image.pixelColor(0, 0).rgb(), layers.base.rgb()) << dark;
        // This pixel is about one pixel from the teal centre, well inside the start radius of 10,
        // so teal is at full strength.
        const QColor corner = image.pixelColor(1, size.height() - 1);
        EXPECT_NE(corner.rgb(), layers.base.rgb()) << dark;
        // The teal glow dominates the corner: green rises relative to red.
        EXPECT_GT(corner.green() - corner.red(), layers.base.green() - layers.base.red()) << dark;
    }
    // Light stays nearly white: the strongest tint is 3.5 % teal.
    const QImage light = render(AuroraBackground::layers(false), size);
    const QColor lightCorner = light.pixelColor(1, size.height() - 1);
    // Teal at 0.035 takes red from 255 to about 247 (0.035 × 231 ≈ 8). Purple and the wash take a
    // little more, which still leaves it above 240.
    EXPECT_GE(lightCorner.red(), 240);
    EXPECT_GE(lightCorner.blue(), 240);
    // The purple glow's centre is below the view: the middle of the bottom edge is tinted, the
    // top of the view above it is not.
    const auto noTeal = [] {
        // Works on a copy of the dark layers and makes two of them fully transparent, so any tint
        // left comes from the purple glow.
        auto l = AuroraBackground::layers(true);
        l.tealGlow.color.setAlphaF(0);
        l.blueWash.color.setAlphaF(0);
        return l;
    }();
    const QImage purpleOnly = render(noTeal, size);
    // Column 216 is 0.18 × 1200, straight above the purple centre. Row 799 is 41 pixels from it
    // and is tinted; row 0 is 840 away, beyond the reach of 330.
    EXPECT_NE(purpleOnly.pixelColor(216, size.height() - 1).rgb(), noTeal.base.rgb());
    EXPECT_EQ(purpleOnly.pixelColor(216, 0).rgb(), noTeal.base.rgb());
}

TEST(AuroraBackground, LooksLikeTheLayersDrawnOneOverAnother)
{
    // Wider and narrower than the glows' reach, and a height that is no multiple of anything.
    for (const QSize size : { QSize(1200, 800), QSize(420, 333) })
        for (bool dark : { false, true }) {
            const auto layers = AuroraBackground::layers(dark);
            const QImage reference = renderLayered(layers, size, QImage::Format_ARGB32);
            // Two levels leave room for rounding. The faintest layer, the light wash, still moves
            // red by about 3 at its far corner (0.015 × 224), so losing a layer would show.
            EXPECT_LE(largestDifference(render(layers, size), reference, reference.rect()), 2)
                << size.width() << "x" << size.height() << " dark " << dark;
        }
}

TEST(AuroraBackground, APartialRepaintMatchesTheWholePictureThere)
{
    const QSize size(1200, 800);
    // Across the glows' edges, the bottom edge and the wash; odd offsets and sizes.
    const QList<QRect> areas { QRect(37, 501, 613, 170), QRect(900, 13, 300, 787), QRect(0, 799, 1200, 1) };
    for (bool dark : { false, true }) {
        QWidget host;
        // The palette is in place before the backdrop is created, so the grabs show a settled
        // scheme and not a cross-fade.
        host.setPalette(dark ? ThemeManager::darkPalette() : ThemeManager::lightPalette());
        auto *backdrop = new AuroraBackground(&host);
        host.resize(size);
        backdrop->resize(size);
        host.show();
        // A one-pixel grab reveals the format that grabs come in, and the reference is drawn in
        // the same one.
        const QImage reference
            = renderLayered(AuroraBackground::layers(dark), size, backdrop->grab(QRect(0, 0, 1, 1)).toImage().format());
        for (const QRect &area : areas) {
            // A grab has its own origin at the area's top left, so it is compared with the same
            // cut-out of the reference in local coordinates. The size check comes first because
            // the comparison reads both images at the same positions.
            const QImage part = backdrop->grab(area).toImage();
            ASSERT_EQ(part.size(), area.size());
            EXPECT_LE(largestDifference(part, reference.copy(area), part.rect()), 2) << dark;
        }
    }
}

TEST(AuroraBackground, ASchemeChangeCrossFadesInsteadOfSnapping)
{
    // The backdrop follows the palette it inherits; a window turning dark is the scheme change.
    QWidget host;
    host.setPalette(ThemeManager::lightPalette());
    auto *backdrop = new AuroraBackground(&host);
    host.resize(1200, 800);
    backdrop->resize(1200, 800);
    host.show();
    // Each call paints the backdrop afresh and reads the pixel that shows only the base, so it
    // gives the colour the fade has reached.
    const auto top = [&] { return backdrop->grab().toImage().pixelColor(0, 0); };
    EXPECT_EQ(top().rgb(), AuroraBackground::layers(false).base.rgb());

    QElapsedTimer clock;
    // The clock starts before the palette changes, so the time measured cannot come out shorter
    // than the fade itself.
    clock.start();
    host.setPalette(ThemeManager::darkPalette());
    // The state flips at once while the picture lags behind, which is why the next grab must not
    // show the dark base yet.
    EXPECT_TRUE(backdrop->isDark());
    const QColor early = top();
    EXPECT_NE(early.rgb(), AuroraBackground::layers(true).base.rgb());
    ASSERT_TRUE(waitUntil([&] { return top().rgb() == AuroraBackground::layers(true).base.rgb(); }, 5000));
    EXPECT_GE(clock.elapsed(), AuroraBackground::schemeChangeDurationMs);
}
