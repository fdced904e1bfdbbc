/*
 * Checks how GitStatusBadge draws and names a file's state by painting it into an image and
 * counting pixels, with no reference pictures. The expected colours come from the same
 * ReadableColors::on() adjustment for the row's background, and near() allows for small
 * differences. A second test sends tooltip events at points over and beside the badge.
 */
#include "git/GitStatusBadge.h"
#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "support/TextContrast.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The path is the same for every badge, as these tests vary only the two status letters.
GitFileChange badgeChange(char16_t index, char16_t workTree)
{
    return GitFileChange { QStringLiteral("f.txt"), std::nullopt, QChar(index), QChar(workTree) };
}

// Each channel may differ by up to 11, so red 100 matches 111 but not 112. All three must agree.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
        && std::abs(a.blue() - b.blue()) < 12;
}

// Paints the badge on `background` and counts the pixels of each colour it may use.
struct Rendering {
    QImage image;
    int count(const QColor &colour) const
    {
        int found = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                found += near(image.pixelColor(x, y), colour) ? 1 : 0;
        }
        return found;
    }
};

Rendering render(const GitStatusBadge &badge, const QColor &background)
{
    // Fills the image with the same colour that the badge is told it stands on, so the contrast it
    // works out fits what is really behind it. The painter is ended before the image is handed
    // over.
    QFont font = QApplication::font();
    font.setPointSize(14);
    QImage image(200, 40, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    badge.paint(&painter, QRect(0, 0, 200, 40), font, background);
    painter.end();
    return { image };
}

} // namespace

// The status colour, as it reads on the row: symbols at 3:1 and the label at 4.5:1, on a light row,
// a dark one and a selected one.
TEST(GitStatusBadge, PaintsTheSymbolInTheStatusColourAndTheLabelOnlyInFullForm)
{
    const struct {
        GitFileChange change;
        const QColor &colour;
        QString label;
    } cases[] = {
        { badgeChange(u'?', u'?'), ColorPalette::green, QStringLiteral("Untracked") },
        { badgeChange(u'U', u'D'), ColorPalette::rose, QStringLiteral("Conflict") },
        { badgeChange(u'R', u' '), ColorPalette::cyan, QStringLiteral("Renamed") },
        { badgeChange(u' ', u'T'), ColorPalette::amber, QStringLiteral("Changed") },
    };
    const QColor palette[] = { ColorPalette::green, ColorPalette::rose, ColorPalette::cyan, ColorPalette::amber };
    QFont font = QApplication::font();
    font.setPointSize(14);
    // A light row, a dark one and a selected one; the readable form of a colour is worked out anew
    // for each.
    for (const QColor &background : { QColor(Qt::white), QColor(28, 28, 31), QColor(36, 112, 176) })
        for (const auto &test : cases) {
            const QColor symbol = ReadableColors::on(test.colour, background, 3.0);
            const QColor label = ReadableColors::on(test.colour, background);
            EXPECT_GE(contrastRatio(symbol, background), 3.0) << test.label.toStdString();
            EXPECT_GE(contrastRatio(label, background), 4.5) << test.label.toStdString();
            const GitStatusBadge compact { test.change, true };
            const GitStatusBadge full { test.change, false };
            EXPECT_EQ(compact.toolTip(), test.label);
            EXPECT_EQ(full.toolTip(), test.label);
            // The label must take up real room: the full form has to be more than twice as wide as
            // the symbol alone.
            EXPECT_GT(full.sizeHint(font).width(), compact.sizeHint(font).width() * 2) << test.label.toStdString();
            EXPECT_LT(full.font(font).pointSizeF(), compact.font(font).pointSizeF());

            const Rendering small = render(compact, background);
            const Rendering wide = render(full, background);
            EXPECT_GT(small.count(symbol), 10) << test.label.toStdString();
            // The label adds pixels of the same colour to the right of the symbol.
            int rightOfSymbol = 0;
            for (int y = 0; y < 40; ++y) {
                // Starts 4 pixels past the width of the compact badge, so the symbol itself is not
                // counted as part of the label.
                for (int x = compact.sizeHint(font).width() + 4; x < 200; ++x)
                    rightOfSymbol += near(wide.image.pixelColor(x, y), label) ? 1 : 0;
            }
            EXPECT_GT(rightOfSymbol, 0) << test.label.toStdString();
            for (const QColor &other : palette) {
                // The other colours are adjusted to this background too before they are looked
                // for, since that is how they would appear if the wrong one were used.
                if (other != test.colour) {
                    EXPECT_EQ(small.count(ReadableColors::on(other, background, 3.0)), 0) << test.label.toStdString();
                }
            }
        }
}

TEST(GitStatusBadge, TooltipNamesTheStateOnlyOverTheBadge)
{
    QWidget view;
    view.resize(300, 100);
    view.show();
    const GitStatusBadge badge { badgeChange(u'?', u'?'), true };
    // Covers x 250 to 265 and y 40 to 55, so the point (255, 45) is over the badge and (10, 10) is
    // not.
    const QRect badgeRect(250, 40, 16, 16);

    QHelpEvent outside(QEvent::ToolTip, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(badge.showToolTip(&outside, &view, badgeRect));
    QHelpEvent over(QEvent::ToolTip, QPoint(255, 45), view.mapToGlobal(QPoint(255, 45)));
    EXPECT_TRUE(badge.showToolTip(&over, &view, badgeRect));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Untracked"));
    // The tooltip is shared by the whole application, so it is hidden here and not left to later
    // tests.
    QToolTip::hideText();
}
