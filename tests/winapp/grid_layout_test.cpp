/*
 * Checks the grid's geometry without any window. Column spans, held as 64-bit sums, map an x to a
 * column or a nearby border, and a row height, row count and top record map a y to a record below
 * the fixed header row. CellAt adds the horizontal scroll before combining the two lookups.
 * Keyboard moves yield a new current cell and a top that keeps it in view, scrolling no further
 * than needed. Most cases are table-driven over the edges, where an off-by-one would show.
 */
#include "winapp/grid_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rpo::winapp {
namespace {

// Three columns of spans 10, 20 and 5 pixels: they end at 10, 30 and 35.
ColumnLayout ThreeColumns() {
  ColumnLayout columns;
  columns.Assign({10, 20, 5});
  return columns;
}

struct PointCase {
  std::string name;
  int64_t x;
  int expected;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class ColumnAtTest : public testing::TestWithParam<PointCase> {};

// Each column's range includes its left edge and excludes its right: x 10 is column 1, and
// anything outside [0, Total) is -1.
TEST_P(ColumnAtTest, FindsTheColumnThatHoldsX) {
  EXPECT_EQ(ThreeColumns().ColumnAt(GetParam().x), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnAtTest,
                         testing::Values(PointCase{"LeftOfAll", -1, -1}, PointCase{"FirstPixel", 0, 0},
                                         PointCase{"LastPixelOfFirst", 9, 0}, PointCase{"FirstPixelOfSecond", 10, 1},
                                         PointCase{"LastPixelOfSecond", 29, 1}, PointCase{"Third", 30, 2},
                                         PointCase{"LastPixel", 34, 2}, PointCase{"JustBeyond", 35, -1},
                                         PointCase{"FarBeyond", 1'000'000, -1}),
                         [](const auto& testCase) { return testCase.param.name; });

class BorderAtTest : public testing::TestWithParam<PointCase> {};

// Returns the column whose right edge lies within the grip of 3 pixels, the nearer one when two
// are close. x 12 is 2 from both 10 and 14, and the tie goes to column 1; 48 is 4 past 44 and lies
// beyond the grip.
TEST_P(BorderAtTest, FindsTheNearestRightEdgeWithinTheGrip) {
  ColumnLayout columns;
  columns.Assign({10, 4, 30});  // edges at 10, 14 and 44
  EXPECT_EQ(columns.BorderAt(GetParam().x, 3), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BorderAtTest,
                         testing::Values(PointCase{"FarFromAny", 0, -1}, PointCase{"GripLeftOfFirst", 7, 0},
                                         PointCase{"OnFirst", 10, 0}, PointCase{"NearerFirst", 11, 0},
                                         PointCase{"TieGoesRight", 12, 1}, PointCase{"NearerSecond", 13, 1},
                                         PointCase{"GripRightOfSecond", 17, 1}, PointCase{"BetweenEdges", 25, -1},
                                         PointCase{"OnLast", 44, 2}, PointCase{"GripRightOfLast", 47, 2},
                                         PointCase{"BeyondGrip", 48, -1}),
                         [](const auto& testCase) { return testCase.param.name; });

// Widening column 0 by 5 shifts every later left edge by 5: Left(1) goes from 10 to 15, Left(2)
// from 30 to 35, and the total from 35 to 40. A span of 0 becomes 1, so the total becomes 40 - 5 +
// 1 = 36.
TEST(ColumnLayout, SizingAColumnMovesTheColumnsAfterIt) {
  ColumnLayout columns = ThreeColumns();
  columns.SetSpan(0, 15);
  EXPECT_EQ(columns.Span(0), 15);
  EXPECT_EQ(columns.Left(1), 15);
  EXPECT_EQ(columns.ColumnAt(14), 0);
  EXPECT_EQ(columns.ColumnAt(15), 1);
  EXPECT_EQ(columns.Left(2), 35);
  EXPECT_EQ(columns.Total(), 40);
  columns.SetSpan(2, 0);  // a column keeps at least its grid line
  EXPECT_EQ(columns.Span(2), 1);
  EXPECT_EQ(columns.Total(), 36);
}

// The edges fall at 2^31, 2^32 and 2^32 + 7, beyond a 32-bit int. x = 2^32 + 1 lies 1 pixel right
// of column 1's edge, within the grip.
TEST(ColumnLayout, ColumnsWiderThanAnIntStillAddUp) {
  // A field of hundreds of millions of characters makes a column of billions of pixels.
  constexpr int64_t kWide = int64_t{1} << 31;
  ColumnLayout columns;
  columns.Assign({kWide, kWide, 7});
  EXPECT_EQ(columns.Total(), 2 * kWide + 7);
  EXPECT_EQ(columns.ColumnAt(kWide - 1), 0);
  EXPECT_EQ(columns.ColumnAt(2 * kWide + 3), 2);
  EXPECT_EQ(columns.BorderAt(2 * kWide + 1, 3), 1);
}

TEST(RowLayout, FindsTheRowUnderAPoint) {
  // y 0..18 is the header, row 0; each further 19 pixels shows one record, counting from top.
  RowLayout rows{19, 100, 40};  // rows of 19 pixels, 99 records, record 40 first under the header
  EXPECT_EQ(rows.RowAt(-1), std::nullopt);
  EXPECT_EQ(rows.RowAt(0), 0);
  EXPECT_EQ(rows.RowAt(18), 0);
  EXPECT_EQ(rows.RowAt(19), 40);
  EXPECT_EQ(rows.RowAt(37), 40);
  EXPECT_EQ(rows.RowAt(38), 41);
  // The last row, 99, stands 59 rows below the top.
  EXPECT_EQ(rows.RowAt(19 + 59 * 19), 99);
  EXPECT_EQ(rows.RowAt(19 + 60 * 19), std::nullopt);
  EXPECT_EQ(rows.RowTop(41), 38);
  EXPECT_EQ(rows.RowTop(0), 0);
  EXPECT_EQ(rows.RowTop(39), 0);  // a row above the top lies under the header
}

// FullRows(400) is (400 - 19) / 19 rounded down, which is 20. MaxTopByHand puts the last record,
// 10,000,000, as the 20th shown row: 9,999,981 + 19.
TEST(RowLayout, PagesOfATableOfTenMillionRows) {
  RowLayout rows{19, 10'000'001, 1};  // the header and ten million records
  // 400 pixels hold the header and 20 whole rows (400 = 19 + 20 * 19 + 1).
  EXPECT_EQ(rows.FullRows(400), 20);
  EXPECT_EQ(rows.FullRows(10), 1);  // at least one
  EXPECT_EQ(rows.MaxTopByHand(400), 10'000'001 - 20);
  rows.top = 10'000'000;
  EXPECT_EQ(rows.RowAt(19), 10'000'000);
  EXPECT_EQ(rows.RowAt(38), std::nullopt);
}

TEST(CellAt, TakesTheHorizontalScrollingIntoAccount) {
  const ColumnLayout columns = ThreeColumns();
  const RowLayout rows{19, 5, 2};
  // The arguments after the layouts are the horizontal scroll, x and y. The scroll is added to x
  // before the column lookup, so scroll 25 and x 6 give column 2. y 20 falls in the first record
  // row, which is record 2.
  EXPECT_EQ(CellAt(columns, rows, 0, 12, 20), (CellPos{1, 2}));
  EXPECT_EQ(CellAt(columns, rows, 25, 6, 5), (CellPos{2, 0}));  // content x 31, the header
  EXPECT_EQ(CellAt(columns, rows, 25, 10, 5), std::nullopt);    // content x 35: beyond the last column
  EXPECT_EQ(CellAt(columns, rows, 0, -1, 20), std::nullopt);
  EXPECT_EQ(CellAt(columns, rows, 0, 5, 19 + 3 * 19), std::nullopt);  // below row 4, the last
}

TEST(CellRange, SpansTheAnchorAndTheCurrentCellWhicheverWayRound) {
  // Between puts the smaller column and row first whichever corner comes first, and Contains
  // includes both corners.
  const CellRange range = CellRange::Between({4, 9}, {1, 3});
  EXPECT_EQ(range, (CellRange{1, 3, 4, 9}));
  EXPECT_TRUE(range.Contains(1, 3));
  EXPECT_TRUE(range.Contains(4, 9));
  EXPECT_TRUE(range.Contains(2, 5));
  EXPECT_FALSE(range.Contains(0, 5));
  EXPECT_FALSE(range.Contains(2, 10));
  EXPECT_EQ(CellRange::Between({2, 2}, {2, 2}), (CellRange{2, 2, 2, 2}));
}

struct MoveCase {
  std::string name;
  MoveKey key;
  bool ctrl;
  CellPos from;
  int top;
  CellPos to;
  int newTop;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveForTest : public testing::TestWithParam<MoveCase> {};

// A table of the header and 100 records in 5 columns; 10 rows fit under the header.
TEST_P(MoveForTest, MovesTheCurrentCellAndKeepsItShown) {
  const MoveCase& c = GetParam();
  // The arguments are key, ctrl, the cell, the top, 10 shown rows, 101 rows with the header, and 5
  // columns. Records run from 1 to 100, so the highest top that still fills the view is 91.
  const Move move = MoveFor(c.key, c.ctrl, c.from, c.top, 10, 101, 5);
  EXPECT_EQ(move.current, c.to);
  EXPECT_EQ(move.top, c.newTop);
}

// A page moves both the row and the top by the 10 shown rows, each clamped. From row 95 with top
// 89, the row stops at 100 and the top at 91. Down from row 10 with top 1 needs top 2 to show row
// 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveForTest,
    testing::Values(MoveCase{"Down", MoveKey::Down, false, {1, 5}, 1, {1, 6}, 1},
                    MoveCase{"DownScrollsAtTheBottom", MoveKey::Down, false, {1, 10}, 1, {1, 11}, 2},
                    MoveCase{"DownStopsAtTheLastRecord", MoveKey::Down, false, {1, 100}, 91, {1, 100}, 91},
                    MoveCase{"UpStopsAtTheFirstRecord", MoveKey::Up, false, {1, 1}, 1, {1, 1}, 1},
                    MoveCase{"UpScrollsAtTheTop", MoveKey::Up, false, {3, 20}, 20, {3, 19}, 19},
                    MoveCase{"LeftStopsAtTheFirstColumn", MoveKey::Left, false, {0, 4}, 1, {0, 4}, 1},
                    MoveCase{"RightStopsAtTheLastColumn", MoveKey::Right, false, {4, 4}, 1, {4, 4}, 1},
                    MoveCase{"PageDown", MoveKey::PageDown, false, {2, 3}, 1, {2, 13}, 11},
                    MoveCase{"PageDownNearTheEnd", MoveKey::PageDown, false, {2, 95}, 89, {2, 100}, 91},
                    MoveCase{"PageUp", MoveKey::PageUp, false, {2, 50}, 45, {2, 40}, 35},
                    MoveCase{"PageUpNearTheStart", MoveKey::PageUp, false, {2, 6}, 3, {2, 1}, 1},
                    MoveCase{"Home", MoveKey::Home, false, {3, 50}, 45, {0, 50}, 45},
                    MoveCase{"End", MoveKey::End, false, {1, 50}, 45, {4, 50}, 45},
                    MoveCase{"CtrlHome", MoveKey::Home, true, {3, 50}, 45, {0, 1}, 1},
                    MoveCase{"CtrlEnd", MoveKey::End, true, {1, 5}, 1, {4, 100}, 91},
                    // The program may have put the last record on top: a move keeps that view.
                    MoveCase{"DownKeepsTheProgramsTop", MoveKey::Down, false, {0, 99}, 100, {0, 100}, 100},
                    MoveCase{"PageDownKeepsTheProgramsTop", MoveKey::PageDown, false, {0, 100}, 100, {0, 100}, 100}),
    [](const auto& testCase) { return testCase.param.name; });

// The arguments are the row, the top and the shown rows. The top stays when the row is already
// shown. A row below ends up as the last shown row, at top = row - shown + 1, and a row above
// becomes the top.
TEST(TopToShow, ScrollsOnlyAsFarAsNeeded) {
  EXPECT_EQ(TopToShow(15, 10, 10), 10);  // shown
  EXPECT_EQ(TopToShow(20, 10, 10), 11);  // one below: the last whole row
  EXPECT_EQ(TopToShow(5, 10, 10), 5);    // above: on top
}

}  // namespace
}  // namespace rpo::winapp
