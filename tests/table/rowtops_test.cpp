// The running sums of row heights against a plain recount after every kind of change.
#include "table/rowtops.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

// Checks each row's top and its first and last pixel against a plain sum. Heights must be
// positive, or two rows would share a top. With heights 9 and 20, positions 0 and 8 give row 0,
// and 9 and 28 give row 1.
void ExpectSameAsRecount(const CRowTops &tops, const std::vector<int> &heights)
{
    ASSERT_EQ(tops.GetCount(), int(heights.size()));
    int sum = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        ASSERT_EQ(tops.GetTop(int(i)), sum) << i;
        ASSERT_EQ(tops.RowAt(sum), int(i)) << "top of " << i;
        ASSERT_EQ(tops.RowAt(sum + heights[i] - 1), int(i)) << "bottom of " << i;
        sum += heights[i];
    }
    EXPECT_EQ(tops.GetTotal(), sum);
    // A position at the total height gives the row count, one past the last row; a negative one
    // gives -1.
    EXPECT_EQ(tops.RowAt(sum), tops.GetCount());
    EXPECT_EQ(tops.RowAt(-1), -1);
}

TEST(RowTops, FollowHeightChangesInsertionsRemovalsAndPermutations)
{
    // The fixed seed repeats the same heights and changes in each run.
    std::mt19937 random(7);
    std::vector<int> heights(1000);
    for (int &h : heights)
        h = 9 + int(random() % 60);
    CRowTops tops;
    tops.Assign(heights);
    ExpectSameAsRecount(tops, heights);

    for (int i = 0; i < 200; ++i) {
        const int row = int(random() % heights.size());
        heights[size_t(row)] = 9 + int(random() % 60);
        tops.SetHeight(row, heights[size_t(row)]);
    }
    ExpectSameAsRecount(tops, heights);

    tops.Insert(0, 33);
    heights.insert(heights.begin(), 33);
    tops.Insert(500, 44);
    heights.insert(heights.begin() + 500, 44);
    tops.Remove(int(heights.size()) - 1);
    heights.pop_back();
    tops.SetHeight(10, 99);
    heights[10] = 99;
    ExpectSameAsRecount(tops, heights);

    std::vector<unsigned> permutation(heights.size());
    std::iota(permutation.begin(), permutation.end(), 0u);
    std::shuffle(permutation.begin(), permutation.end(), random);
    std::vector<int> gathered(heights.size());
    // Position i takes the row permutation[i]: {2, 0, 1} turns 10, 20, 30 into 30, 10, 20. Permute
    // with true does the same, and with false it undoes it.
    for (size_t i = 0; i < permutation.size(); ++i)
        gathered[i] = heights[permutation[i]];
    tops.Permute(permutation, true);
    ExpectSameAsRecount(tops, gathered);
    tops.Permute(permutation, false);
    ExpectSameAsRecount(tops, heights);
}

TEST(RowTops, AnEmptyTableHasNoRowsAndNoHeight)
{
    CRowTops tops;
    EXPECT_EQ(tops.GetTotal(), 0);
    // With no rows, the count returned for positions past the end is 0.
    EXPECT_EQ(tops.RowAt(0), 0);
    EXPECT_EQ(tops.RowAt(100), 0);
}

} // namespace
