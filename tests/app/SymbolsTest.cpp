#include "app/Symbols.h"

#include <gtest/gtest.h>

// Renderings are kept: what is kept must be what a fresh rendering of the same request gives,
// and a request differing in colour, size or pixel ratio must not get another's rendering.
TEST(Symbols, EachRequestGetsItsOwnTintSizeAndRatioAgainAndAgain)
{
    const struct {
        int size;
        QColor color;
        qreal ratio;
        QSize pixels;
    } requests[] = {
        { 16, Qt::red, 1.0, { 16, 16 } },
        { 16, Qt::blue, 1.0, { 16, 16 } },
        { 16, Qt::red, 2.0, { 32, 32 } },
        { 24, Qt::red, 1.0, { 24, 24 } },
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &[size, color, ratio, pixels] : requests) {
            const QPixmap pixmap = Symbols::pixmap(QStringLiteral("folder.fill"), size, color, ratio);
            ASSERT_EQ(pixmap.size(), pixels);
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
            const QImage image = pixmap.toImage();
            // The symbol's opaque pixels carry the tint asked for.
            bool tinted = false;
            for (int y = 0; y < image.height() && !tinted; ++y)
                for (int x = 0; x < image.width() && !tinted; ++x)
                    tinted = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == color.rgb();
            EXPECT_TRUE(tinted) << size << " " << qPrintable(color.name()) << " " << ratio;
        }
    }
}
