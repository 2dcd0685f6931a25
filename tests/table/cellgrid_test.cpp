// The cell block of the table against a plain model (a vector of rows): every row operation
// keeps each row's cells and match lists together, in random sequences of operations.
#include "table/cellgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

// Drives a CCellGrid and a plain vector of rows through the same random operations and compares
// the two after each step, so a cell that loses touch with its row shows up at the step that
// caused it. The model keeps what the grid is asked for: a height, a selection mark and an
// optional match list, where no list and an empty list are different states. The model is changed
// by simple vector code next to each grid call. Two short tests then cover resetting the grid and
// refusing bad indices.
struct CModelCell
{
    int height = 0;
    bool selected = false;
    std::optional<std::vector<unsigned>> matches;
};
using CModelRow = std::vector<CModelCell>;

// The row counts are compared first, because the loops index the model by the grid's rows. A
// failed ASSERT leaves this function but not the calling loop, so one mismatch may be reported
// again for later steps.
void ExpectSame(const CCellGrid &grid, const std::vector<CModelRow> &model, int step)
{
    ASSERT_EQ(grid.GetRowCount(), int(model.size())) << "step " << step;
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        for (int col = 0; col < grid.GetCellsPerRow(); ++col) {
            const CModelCell &expected = model[size_t(row)][size_t(col)];
            ASSERT_EQ(grid.At(row, col).m_nHeight, expected.height) << "step " << step;
            ASSERT_EQ(grid.At(row, col).m_bSelected, expected.selected) << "step " << step;
            // The selection's rows are never narrower than the selection.
            if (expected.selected) {
                ASSERT_LE(grid.SelectionFirstRow(), row) << "step " << step;
                ASSERT_GE(grid.SelectionLastRow(), row) << "step " << step;
            }
            const std::vector<unsigned> *matches = grid.GetMatches(row, col);
            // A null pointer means that no list is stored; a stored empty list must come back as a
            // non-null pointer to an empty vector.
            ASSERT_EQ(matches != nullptr, expected.matches.has_value()) << "step " << step;
            if (matches) {
                ASSERT_EQ(*matches, *expected.matches) << "step " << step;
            }
        }
    }
}

TEST(CellGridTest, RowOperationsKeepEveryCellWithItsRow)
{
    std::mt19937 random(7);
    // Gives 0 to n - 1. n must be above zero, as the remainder by zero is undefined, so callers
    // check for an empty table or add one.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    CCellGrid grid;
    grid.Reset(20, 4);
    std::vector<CModelRow> model(20, CModelRow(4));
    int serial = 0; // every cell's marks differ from every other's
    for (int step = 0; step < 3000; ++step) {
        const int rows = int(model.size());
        const int cols = grid.GetCellsPerRow();
        switch (pick(9)) {
        case 0: // mark a cell
            if (rows > 0) {
                const int row = pick(rows), col = pick(cols);
                grid.At(row, col).m_nHeight = ++serial;
                // Odd serials select and even ones deselect, so a cell marked earlier can lose its
                // selection again.
                grid.SetSelected(row, col, serial % 2);
                model[size_t(row)][size_t(col)].height = serial;
                model[size_t(row)][size_t(col)].selected = serial % 2;
            }
            break;
        case 1: { // give a cell matches (none at all every third time)
            if (rows == 0)
                break;
            const int row = pick(rows), col = pick(cols);
            std::vector<unsigned> list;
            // Serial 7 gives {7, 8}, serial 9 an empty list, which is still stored and must not
            // read back as forgotten.
            if (++serial % 3)
                list = {unsigned(serial), unsigned(serial + 1)};
            EXPECT_EQ(grid.SetMatches(row, col, list), list);
            model[size_t(row)][size_t(col)].matches = list;
            break;
        }
        case 2: // forget a cell's matches, or now and then the whole selection
            if (pick(8) == 0) {
                // The grid is cleared within its selection bounds while the model is cleared
                // everywhere. A selected cell outside the bounds would therefore stay selected and
                // fail the comparison.
                for (int row = grid.SelectionFirstRow(); row <= grid.SelectionLastRow(); ++row) {
                    for (int col = 0; col < cols; ++col)
                        grid.SetSelected(row, col, false);
                }
                grid.NoteSelectionCleared();
                for (CModelRow &modelRow : model) {
                    for (CModelCell &cell : modelRow)
                        cell.selected = false;
                }
            } else if (rows > 0) {
                const int row = pick(rows), col = pick(cols);
                grid.ForgetMatches(row, col);
                model[size_t(row)][size_t(col)].matches.reset();
            }
            break;
        case 3: { // one row in, one row out
            // The index may equal the row count, which appends; this is also how an empty table
            // gets a row.
            const int at = pick(rows + 1);
            grid.InsertRow(at);
            model.insert(model.begin() + at, CModelRow(size_t(cols)));
            if (pick(2) && !model.empty()) {
                const int gone = pick(int(model.size()));
                grid.EraseRow(gone);
                model.erase(model.begin() + gone);
            }
            break;
        }
        case 4: { // many rows out
            std::vector<bool> remove(static_cast<size_t>(rows));
            std::vector<CModelRow> kept;
            for (int row = 0; row < rows; ++row) {
                remove[size_t(row)] = pick(4) == 0;
                if (!remove[size_t(row)])
                    kept.push_back(model[size_t(row)]);
            }
            grid.RemoveRows(remove);
            model = kept;
            break;
        }
        case 5: { // many blank rows in, at their indices in the result
            const int count = pick(6);
            std::vector<bool> isNew(static_cast<size_t>(rows + count), false);
            // Counts a draw only when it hits a free index, so exactly count different rows are
            // marked. With no rows and a count of 0 the loop never runs, and pick is not called
            // with 0.
            for (int placed = 0; placed < count;) {
                const int at = pick(rows + count);
                if (!isNew[size_t(at)]) {
                    isNew[size_t(at)] = true;
                    ++placed;
                }
            }
            std::vector<int> indices;
            std::vector<CModelRow> result;
            size_t old = 0;
            // Walking the result upwards yields ascending indices. With 3 old rows and new ones at
            // 1 and 4, the result is old 0, blank, old 1, old 2, blank.
            for (int row = 0; row < rows + count; ++row) {
                if (isNew[size_t(row)]) {
                    indices.push_back(row);
                    result.emplace_back(size_t(cols));
                } else {
                    result.push_back(model[old++]);
                }
            }
            grid.InsertRows(indices);
            model = result;
            break;
        }
        case 6: { // reorder, both ways
            std::vector<unsigned> perm(static_cast<size_t>(rows));
            for (int i = 0; i < rows; ++i)
                perm[size_t(i)] = unsigned(i);
            std::shuffle(perm.begin(), perm.end(), random);
            // Gathering takes row i from perm[i]; otherwise row i goes to perm[i]. For rows A, B,
            // C and perm {2, 0, 1} the first gives C, A, B and the second B, C, A.
            const bool gather = pick(2);
            std::vector<CModelRow> result(static_cast<size_t>(rows));
            for (int i = 0; i < rows; ++i) {
                if (gather)
                    result[size_t(i)] = model[perm[size_t(i)]];
                else
                    result[perm[size_t(i)]] = model[size_t(i)];
            }
            grid.Permute(perm, gather);
            model = result;
            break;
        }
        case 7: { // a column more or fewer: the shared columns stay
            // Going from 4 cells to 2 and back to 4 must leave the last two blank: the model drops
            // cut cells for good.
            const int width = 1 + pick(6);
            grid.SetCellsPerRow(width);
            for (CModelRow &row : model)
                row.resize(size_t(width));
            break;
        }
        case 8: // every list forgotten, now and then
            if (pick(10) == 0) {
                grid.ForgetAllMatches();
                for (CModelRow &row : model) {
                    for (CModelCell &cell : row)
                        cell.matches.reset();
                }
            }
            break;
        }
        ExpectSame(grid, model, step);
    }
}

// A width of 0 is raised to 1, so cell (2, 0) exists and can be filled. The second Reset must not
// carry its height or matches over into the new shape.
TEST(CellGridTest, ResetGivesBlankRowsOfAtLeastOneCell)
{
    CCellGrid grid;
    grid.Reset(3, 0);
    EXPECT_EQ(grid.GetCellsPerRow(), 1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    grid.SetMatches(2, 0, {1, 2});
    grid.At(2, 0).m_nHeight = 5;
    grid.Reset(2, 4);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.At(1, 3).m_nHeight, 0);
    EXPECT_EQ(grid.GetMatches(1, 3), nullptr);
}

// With three rows, {2, 1} is not ascending, {5} lies beyond the four rows of the result, {0, 1} is
// too short for a permutation, and {0, 1, 3} names a row that does not exist.
TEST(CellGridTest, IndicesThatDoNotFitAreRefusedWithNothingChanged)
{
    CCellGrid grid;
    grid.Reset(3, 2);
    grid.At(1, 1).m_nHeight = 7;
    EXPECT_THROW(grid.InsertRows({2, 1}), std::invalid_argument);
    EXPECT_THROW(grid.InsertRows({5}), std::invalid_argument);
    EXPECT_THROW(grid.Permute({0, 1}, true), std::invalid_argument);
    EXPECT_THROW(grid.Permute({0, 1, 3}, false), std::invalid_argument);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.At(1, 1).m_nHeight, 7);
}

} // namespace
