#include "git/GitStatusBadge.h"
#include "app/ColorPalette.h"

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

GitFileChange badgeChange(char16_t index, char16_t workTree)
{
    return GitFileChange { QStringLiteral("f.txt"), std::nullopt, QChar(index), QChar(workTree) };
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
        && std::abs(a.blue() - b.blue()) < 12;
}

// Paints the badge on white and counts the pixels of each palette colour it may use.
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

Rendering render(const GitStatusBadge &badge)
{
    QFont font = QApplication::font();
    font.setPointSize(14);
    QImage image(200, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    badge.paint(&painter, QRect(0, 0, 200, 40), font);
    painter.end();
    return { image };
}

} // namespace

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
    for (const auto &test : cases) {
        const GitStatusBadge compact { test.change, true };
        const GitStatusBadge full { test.change, false };
        EXPECT_EQ(compact.toolTip(), test.label);
        EXPECT_EQ(full.toolTip(), test.label);
        EXPECT_GT(full.sizeHint(font).width(), compact.sizeHint(font).width() * 2) << test.label.toStdString();
        EXPECT_LT(full.font(font).pointSizeF(), compact.font(font).pointSizeF());

        const Rendering small = render(compact);
        const Rendering wide = render(full);
        EXPECT_GT(small.count(test.colour), 10) << test.label.toStdString();
        // The label adds pixels of the same colour to the right of the symbol.
        int rightOfSymbol = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = compact.sizeHint(font).width() + 4; x < 200; ++x)
                rightOfSymbol += near(wide.image.pixelColor(x, y), test.colour) ? 1 : 0;
        }
        EXPECT_GT(rightOfSymbol, 0) << test.label.toStdString();
        for (const QColor &other : palette) {
            if (other != test.colour) {
                EXPECT_EQ(small.count(other), 0) << test.label.toStdString();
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
    const QRect badgeRect(250, 40, 16, 16);

    QHelpEvent outside(QEvent::ToolTip, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(badge.showToolTip(&outside, &view, badgeRect));
    QHelpEvent over(QEvent::ToolTip, QPoint(255, 45), view.mapToGlobal(QPoint(255, 45)));
    EXPECT_TRUE(badge.showToolTip(&over, &view, badgeRect));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Untracked"));
    QToolTip::hideText();
}
