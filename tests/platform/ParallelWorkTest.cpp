#include "platform/ParallelWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// Sorted in runs on several threads and merged: the same order as one sort, for lengths that
// split evenly into the runs and lengths that do not, and for one too short to split.
TEST(ParallelWork, SortInParallelGivesTheOrderOfOneSort)
{
    std::mt19937 random(7);
    for (const size_t count : { size_t(100), size_t(65536), size_t(200003) }) {
        SCOPED_TRACE(count);
        std::vector<int> values(count);
        // Many equal values: runs meet ties at their seams.
        for (int &value : values)
            value = int(random() % 5000);
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        sortInParallel(values, [](int a, int b) { return a < b; });
        EXPECT_EQ(values, expected);
    }
}
