/*
 * Checks that four view modes survive the trip to raw text and back, and that unknown, differently
 * cased or null text gives none.
 */
#include "core/ViewMode.h"

#include <gtest/gtest.h>

TEST(ViewMode, RawTextsRoundTripAndOthersGiveNone)
{
    for (ViewMode mode : { ViewMode::list, ViewMode::icons, ViewMode::gallery, ViewMode::columns })
        EXPECT_EQ(viewModeFromRawValue(viewModeRawValue(mode)), mode);
    EXPECT_EQ(viewModeFromRawValue(QStringLiteral("columns")), ViewMode::columns);
    EXPECT_FALSE(viewModeFromRawValue(QStringLiteral("grid")));
    EXPECT_FALSE(viewModeFromRawValue(QStringLiteral("List")));
    EXPECT_FALSE(viewModeFromRawValue(QString()));
}
