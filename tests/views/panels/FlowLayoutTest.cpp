#include "views/panels/FlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A widget with a fixed size hint, as a command button has.
class Box : public QWidget {
public:
    Box(QSize size, QWidget *parent)
        : QWidget(parent)
        , m_size(size)
    {
    }
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

// A container with a flow layout (spacing 10 across, 6 down) over boxes of the given sizes.
struct Flow {
    explicit Flow(const QList<QSize> &sizes)
    {
        layout = new FlowLayout(10, 6, &container);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const QSize &size : sizes) {
            boxes << new Box(size, &container);
            layout->addWidget(boxes.last());
        }
    }
    // Lays out in `width` and returns the boxes' places.
    QList<QRect> placed(int width)
    {
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        QList<QRect> places;
        for (const QWidget *box : boxes)
            places << box->geometry();
        return places;
    }

    QWidget container;
    FlowLayout *layout;
    QList<QWidget *> boxes;
};

} // namespace

TEST(FlowLayout, ThreeBoxesFitExactlyInOneRowAndOnePointLessBreaksTheThird)
{
    Flow flow({ QSize(40, 20), QSize(40, 20), QSize(40, 20) });
    // 40 + 10 + 40 + 10 + 40 = 140: one row.
    EXPECT_EQ(flow.placed(140), (QList<QRect> { QRect(0, 0, 40, 20), QRect(50, 0, 40, 20), QRect(100, 0, 40, 20) }));
    EXPECT_EQ(flow.layout->heightForWidth(140), 20);
    // 139: the third starts a second row, 6 below.
    EXPECT_EQ(flow.placed(139), (QList<QRect> { QRect(0, 0, 40, 20), QRect(50, 0, 40, 20), QRect(0, 26, 40, 20) }));
    EXPECT_EQ(flow.layout->heightForWidth(139), 46);
}

TEST(FlowLayout, WithNoWidthGivenEveryItemGoesInOneRow)
{
    Flow flow({ QSize(40, 20), QSize(70, 32), QSize(40, 20) });
    EXPECT_EQ(flow.layout->sizeHint(), QSize(40 + 10 + 70 + 10 + 40, 32));
    // A hidden item takes no room.
    flow.boxes.at(1)->hide();
    EXPECT_EQ(flow.layout->sizeHint(), QSize(90, 20));
    Flow empty(QList<QSize> {});
    EXPECT_EQ(empty.layout->sizeHint(), QSize(0, 0));
    EXPECT_EQ(empty.layout->heightForWidth(200), 0);
}

TEST(FlowLayout, AWideItemStandsAloneAndShortItemsCentreOnTallOnes)
{
    Flow wide({ QSize(30, 20), QSize(200, 20), QSize(30, 20) });
    EXPECT_EQ(wide.placed(150), (QList<QRect> { QRect(0, 0, 30, 20), QRect(0, 26, 200, 20), QRect(0, 52, 30, 20) }));

    Flow mixed({ QSize(40, 10), QSize(40, 30) });
    EXPECT_EQ(mixed.placed(200), (QList<QRect> { QRect(0, 10, 40, 10), QRect(50, 0, 40, 30) }));
}
