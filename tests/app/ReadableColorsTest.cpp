#include "app/ReadableColors.h"
#include "app/ColorPalette.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "platform/DesktopColorScheme.h"
#include "views/common/ProminentButton.h"

#include "support/ContrastAudit.h"
#include "support/TextContrast.h"

#include <QApplication>
#include <QDBusConnection>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QColor lightWindow(239, 239, 239);
const QColor darkWindow(36, 36, 40);

// The accents of the palette and the backgrounds they are drawn on.
const std::pair<const char *, QColor> accents[] = {
    { "indigo", ColorPalette::indigo },
    { "blue", ColorPalette::blue },
    { "cyan", ColorPalette::cyan },
    { "purple", ColorPalette::purple },
    { "green", ColorPalette::green },
    { "rose", ColorPalette::rose },
    { "amber", ColorPalette::amber },
    { "teal", ColorPalette::teal },
    { "gold", ColorPalette::gold },
};

// The most opaque colour of `image`: a symbol's tint.
QColor strongest(const QImage &image)
{
    QColor found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!found.isValid() || pixel.alpha() > found.alpha())
                found = pixel;
        }
    }
    return found;
}

} // namespace

// Every accent reads at 4.5:1 as text and 3:1 as a symbol on both themes' windows, white and
// black included, and stays of its own hue.
TEST(ReadableColors, EveryAccentReachesTheContrastAskedForInItsOwnHue)
{
    for (const auto &[name, hue] : accents) {
        for (const QColor &background : { lightWindow, QColor(Qt::white), darkWindow, QColor(Qt::black) }) {
            for (double minimum : { ReadableColors::textContrast, ReadableColors::symbolContrast }) {
                const QColor readable = ReadableColors::on(hue, background, minimum);
                const std::string where = std::string(name) + " on " + background.name().toStdString();
                EXPECT_GE(contrastRatio(readable, background), minimum) << where;
                // Kept where it reads, else moved no further than it must.
                if (contrastRatio(hue, background) >= minimum)
                    EXPECT_EQ(readable, hue) << where;
                else
                    EXPECT_LT(contrastRatio(readable, background), minimum + 0.25) << where;
                EXPECT_NEAR(readable.hslHueF(), hue.hslHueF(), 0.02) << where;
            }
        }
    }
}

TEST(ReadableColors, AColourThatReadsAlreadyIsKept)
{
    EXPECT_EQ(ReadableColors::on(ColorPalette::amber, darkWindow), ColorPalette::amber);
    EXPECT_EQ(ReadableColors::on(QColor(30, 30, 30), lightWindow), QColor(30, 30, 30));
    // Lighter on a dark background, darker on a light one.
    EXPECT_GT(ReadableColors::on(ColorPalette::indigo, darkWindow).lightness(), ColorPalette::indigo.lightness());
    EXPECT_LT(ReadableColors::on(ColorPalette::amber, lightWindow).lightness(), ColorPalette::amber.lightness());
}

// A dimmed text keeps as much of its dimming as still reads; where even black at that opacity
// would not, it is made more opaque.
TEST(ReadableColors, ADimmedTextStaysDimmedAsFarAsItCan)
{
    QColor dimmed = ColorPalette::green;
    dimmed.setAlphaF(0.55f);
    const QColor readable = ReadableColors::on(dimmed, Qt::white);
    EXPECT_GE(contrastRatio(readable, Qt::white), 4.5);
    EXPECT_NEAR(readable.alphaF(), 0.55, 0.01);

    QColor faint = ColorPalette::green;
    faint.setAlphaF(0.3f);
    const QColor raised = ReadableColors::on(faint, Qt::white);
    EXPECT_GE(contrastRatio(raised, Qt::white), 4.5);
    EXPECT_GT(raised.alphaF(), 0.3);
    EXPECT_LT(raised.alphaF(), 1.0);
}

// On a palette, the text reads on every surface it may lie on, the window's own glow included.
TEST(ReadableColors, OnAPaletteTheTextReadsOnEverySurface)
{
    for (const QPalette &palette : { ThemeManager::lightPalette(), ThemeManager::darkPalette() }) {
        for (const auto &[name, hue] : accents) {
            const QColor readable = ReadableColors::onSurfaces(hue, palette);
            for (QPalette::ColorRole surface :
                { QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button })
                EXPECT_GE(contrastRatio(readable, palette.color(surface)), 4.5) << name;
        }
    }
    // The dark scheme's brightest spot: the teal glow of the window background.
    const QColor readable = ReadableColors::onSurfaces(ColorPalette::indigo, ThemeManager::darkPalette());
    EXPECT_GE(contrastRatio(readable, QColor(11, 71, 76)), 4.5);
}

TEST(ReadableColors, AButtonTitleIsWhiteWhereWhiteReadsElseTheFillsOwnHueDarkened)
{
    EXPECT_EQ(ReadableColors::titleOn(ColorPalette::indigo), QColor(Qt::white));
    EXPECT_EQ(ReadableColors::titleOn(QColor(36, 112, 176)), QColor(Qt::white));
    for (const QColor &fill : { ColorPalette::teal, ColorPalette::rose, ColorPalette::amber, ColorPalette::blue }) {
        const QColor title = ReadableColors::titleOn(fill);
        EXPECT_GE(contrastRatio(title, fill), 4.5) << fill.name().toStdString();
        EXPECT_LT(title.lightness(), fill.lightness()) << fill.name().toStdString();
        EXPECT_NEAR(title.hslHueF(), fill.hslHueF(), 0.01) << fill.name().toStdString();
    }
}

// A tint and a symbol given in one theme are given again in the other after a switch, and back.
TEST(ThemedTints, TextAndSymbolsFollowALiveSwitch)
{
    const QPalette startPalette = QApplication::palette();
    DesktopColorScheme desktop(QDBusConnection(QStringLiteral("none")));
    ThemeManager theme(desktop);
    theme.setTheme(AppTheme::Light);
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Different"), &window);
    auto *symbol = new QLabel(&window);
    auto *button = new QToolButton(&window);
    button->setIconSize(QSize(16, 16));
    ThemedTints::text(*label, ColorPalette::amber);
    ThemedTints::symbol(*symbol, QStringLiteral("folder.fill"), 16, ColorPalette::teal);
    ThemedTints::symbol(*button, QStringLiteral("doc.on.doc"), QPalette::ButtonText);
    window.show();
    for (const AppTheme each : { AppTheme::Dark, AppTheme::Light, AppTheme::Dark }) {
        theme.setTheme(each);
        QApplication::sendPostedEvents();
        const QColor window = QApplication::palette().color(QPalette::Window);
        const std::string name = AppThemes::rawValue(each).toStdString();
        EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), window), 4.5) << name;
        EXPECT_GE(contrastRatio(strongest(symbol->pixmap().toImage()), window), 3.0) << name;
        EXPECT_EQ(strongest(button->icon().pixmap(16).toImage()).rgb(),
            QApplication::palette().color(QPalette::ButtonText).rgb())
            << name;
    }
    // The disabled look stays the style's.
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText),
        QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    QApplication::setPalette(startPalette);
}

namespace {

// A surface of the palette with a wash laid over it, as a selected row or a badge lies on its
// surface, and a text tinted to read on the wash.
class WashedSurface : public QWidget {
public:
    WashedSurface(const std::function<QColor(const QPalette &)> &surface, const QColor &wash)
        : m_surface(surface)
        , m_wash(wash)
    {
        resize(260, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_surface(palette()));
        painter.fillRect(rect(), m_wash);
    }

private:
    std::function<QColor(const QPalette &)> m_surface;
    QColor m_wash;
};

} // namespace

// A text tinted for a wash reads on the wash as it is drawn over each surface it may lie on, in
// both themes: the wash darkens (or lightens) what is behind the text, so a colour chosen against the
// bare surface falls short on it.
TEST(ThemedTints, TextOnAWashReadsOnItAsDrawnOverEverySurface)
{
    const QPalette startPalette = QApplication::palette();
    DesktopColorScheme desktop(QDBusConnection(QStringLiteral("none")));
    ThemeManager theme(desktop);
    const auto withAlpha = [](QColor colour, int alpha) {
        colour.setAlpha(alpha);
        return colour;
    };
    const struct {
        const char *name;
        ThemedTints::SymbolColor hue;
        QColor wash;
    } washes[] = {
        // A selected saved server's secondary line.
        { "selected row", QPalette::PlaceholderText, withAlpha(ColorPalette::indigo, 36) },
        { "running card", ColorPalette::indigo, withAlpha(ColorPalette::indigo, 18) },
        { "badge", ColorPalette::teal, withAlpha(ColorPalette::teal, 31) },
    };
    const struct {
        const char *name;
        std::function<QColor(const QPalette &)> colour;
    } surfaces[] = {
        { "window", [](const QPalette &p) { return p.color(QPalette::Window); } },
        { "base", [](const QPalette &p) { return p.color(QPalette::Base); } },
        { "button", [](const QPalette &p) { return p.color(QPalette::Button); } },
        // A card: a faint wash of the text colour over the window.
        { "card",
            [](const QPalette &p) {
                QColor card = p.color(QPalette::WindowText);
                card.setAlphaF(0.12f);
                return ReadableColors::laidOver(card, p.color(QPalette::Window));
            } },
    };
    for (const AppTheme each : { AppTheme::Light, AppTheme::Dark }) {
        theme.setTheme(each);
        for (const auto &wash : washes) {
            for (const auto &surface : surfaces) {
                SCOPED_TRACE(AppThemes::rawValue(each).toStdString() + ", " + wash.name + " on " + surface.name);
                WashedSurface behind(surface.colour, wash.wash);
                auto *label = new QLabel(QStringLiteral("user@files.example.org:2222"), &behind);
                label->move(8, 8);
                ThemedTints::textOnWash(*label, wash.hue, wash.wash);
                behind.show();
                QApplication::sendPostedEvents();
                const QList<ContrastShortfall> shortfalls = contrastShortfalls(behind);
                EXPECT_TRUE(shortfalls.isEmpty()) << describe(shortfalls);
            }
        }
    }
    QApplication::setPalette(startPalette);
}

// The title reads on the fill drawn, enabled; disabled, the button is the style's plain one, so
// it looks neither pressable nor like the enabled one.
TEST(ProminentButton, TitleReadsOnTheFillAndDisabledLooksPlain)
{
    QWidget window;
    ProminentButton plain(QStringLiteral("Upload to SFTP"), &window);
    ProminentButton violet(QStringLiteral("Upload to SFTP"), ColorPalette::indigo, &window);
    ProminentButton teal(QStringLiteral("Upload"), ColorPalette::teal, &window);
    for (ProminentButton *button : { &plain, &violet, &teal })
        button->resize(160, 32);
    window.show();
    for (ProminentButton *button : { &violet, &teal }) {
        const QImage drawn = button->grab().toImage();
        const QColor fill = drawn.pixelColor(8, drawn.height() / 2);
        EXPECT_EQ(fill.rgb(), button->fill().rgb()) << button->text().toStdString();
        EXPECT_GE(contrastRatio(button->titleColor(), fill), 4.5) << button->text().toStdString();
    }
    const QImage enabled = violet.grab().toImage();
    violet.setEnabled(false);
    plain.setEnabled(false);
    const QImage disabled = violet.grab().toImage();
    EXPECT_NE(disabled.pixelColor(8, disabled.height() / 2), enabled.pixelColor(8, enabled.height() / 2));
    EXPECT_EQ(disabled, plain.grab().toImage()) << "a disabled tinted button is the plain disabled one";
}
