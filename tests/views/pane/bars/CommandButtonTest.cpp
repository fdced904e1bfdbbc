/*
 * Checks the small parts the pane's bars are built from: a command button's clicks, hover fill,
 * least size and press animation, the wrapping of a flow layout, and the least size of an icon
 * button. The widgets get synthetic events or are asked for size hints, without a pane or a tab
 * behind them.
 */
#include "views/pane/bars/CommandButton.h"

#include "views/pane/bars/CommandPressStyle.h"
#include "views/pane/bars/IconButtonStyle.h"
#include "views/panels/FlowLayout.h"

#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(CommandButton, DisabledCommandIgnoresClicksAndShowsNoHoverFill)
{
    QWidget host;
    auto *button = new CommandButton(QStringLiteral("Delete"), QStringLiteral("trash"), Qt::red, &host);
    host.resize(200, 100);
    host.show();
    QSignalSpy clicks(button, &CommandButton::clicked);

    // Built and sent by hand, so that hovering does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->showsHoverFill());
    button->setCommandEnabled(false);
    EXPECT_TRUE(button->isHovering()); // still tracked
    EXPECT_FALSE(button->showsHoverFill());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 0);
    button->setCommandEnabled(true);
    // The same click counts once the command is enabled, which shows that the zero above came from
    // the disabled state.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
}

TEST(CommandButton, LabelKeepsItsMinimumSizeAndPressShrinks)
{
    QWidget host;
    // One letter, so that the least size is tested and not the width of the text.
    auto *tiny = new CommandButton(QStringLiteral("X"), QStringLiteral("plus"), Qt::blue, &host);
    EXPECT_GE(tiny->sizeHint().width(), CommandButtonLabel::minimumWidth);
    EXPECT_GE(tiny->sizeHint().height(), CommandButtonLabel::minimumHeight);
    host.show();
    QTest::mousePress(tiny, Qt::LeftButton);
    // The scale is animated and therefore waited for; 0.001 allows for rounding at its end.
    ASSERT_TRUE(waitUntil([&] { return tiny->pressScale() <= CommandPressStyle::pressedScale + 0.001; }));
    QTest::mouseRelease(tiny, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qFuzzyCompare(tiny->pressScale(), 1.0); }));
}

TEST(FlowLayout, WrapsItemsIntoRowsAndSkipsHiddenOnes)
{
    QWidget host;
    auto *layout = new FlowLayout(10, 6, &host);
    // Without margins the widths below are made of items and gaps alone.
    layout->setContentsMargins(0, 0, 0, 0);
    QList<QWidget *> items;
    for (int index = 0; index < 4; ++index) {
        auto *item = new QWidget(&host);
        item->setFixedSize(50, 20);
        layout->addWidget(item);
        items << item;
    }
    // A row that is filled exactly does not wrap.
    EXPECT_EQ(layout->heightForWidth(230), 20); // 4 × 50 + 3 × 10
    EXPECT_EQ(layout->heightForWidth(170), 46); // three, then one: 20 + 6 + 20
    layout->setGeometry(QRect(0, 0, 170, 46));
    // The fourth item starts the second row at 20 + 6 = 26; the second item starts at 50 + 10 =
    // 60.
    EXPECT_EQ(items.at(3)->geometry().topLeft(), QPoint(0, 26));
    EXPECT_EQ(items.at(1)->geometry().topLeft(), QPoint(60, 0));
    items.at(1)->hide();
    // Three items remain and need 3 × 50 + 2 × 10 = 170, so they fit in one row, with no gap left
    // for the hidden one.
    EXPECT_EQ(layout->heightForWidth(170), 20);
}

TEST(IconButtonStyle, ToolButtonsAreAtLeastTwentyEightSquare)
{
    QToolButton button;
    button.setStyle(IconButtonStyle::shared());
    // The icon is much smaller than the least side, so the style has to enlarge the hint.
    button.setIconSize(QSize(8, 8));
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    EXPECT_GE(button.sizeHint().width(), IconButtonStyle::minimumSide);
    EXPECT_GE(button.sizeHint().height(), IconButtonStyle::minimumSide);
}
