// The grid window under Wine, driven by messages: current cell, selection, keys, header, right-click,
// the program's commands.
#include <gtest/gtest.h>

#include "grid_fixture.h"

namespace rpo::winapp::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(GridWindowTest, AClickMakesTheCellCurrentAndReportsIt) {
  Click({1, 3});
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{1, 3}));
  EXPECT_EQ(grid_->Selection(), (CellRange{1, 3, 1, 3}));
  Click({2, 3});  // another column of the same row is another cell too
  EXPECT_EQ(events_.lines, (Lines{"current 1,3", "current 2,3"}));
  EXPECT_FALSE(grid_->Editing());
}

TEST_F(GridWindowTest, ShiftExtendsTheSelectionFromTheAnchor) {
  Click({1, 2});
  Click({3, 5}, MK_SHIFT);
  EXPECT_EQ(grid_->Selection(), (CellRange{1, 2, 3, 5}));
  Key(VK_DOWN, /*shift=*/true);
  Key(VK_LEFT, /*shift=*/true);
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{2, 6}));
  EXPECT_EQ(grid_->Selection(), (CellRange{1, 2, 2, 6}));
  Key(VK_UP);  // without Shift the selection shrinks to the current cell
  EXPECT_EQ(grid_->Selection(), (CellRange{2, 5, 2, 5}));
}

TEST_F(GridWindowTest, DraggingSelectsARange) {
  const POINT from = Centre({0, 2});
  const POINT to = Centre({2, 4});
  SendMessageW(grid_->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessageW(grid_->Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  SendMessageW(grid_->Window(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  Pump();
  EXPECT_EQ(grid_->Selection(), (CellRange{0, 2, 2, 4}));
  EXPECT_FALSE(grid_->Editing());
}

TEST_F(GridWindowTest, KeysMoveTheCurrentCellAndScrollItIntoView) {
  const int page = (kGridHeight - GetSystemMetrics(SM_CYHSCROLL) - grid_->RowHeight()) / grid_->RowHeight();
  Key(VK_DOWN);
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, 2}));
  Key(VK_NEXT);
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, 2 + page}));
  Key(VK_END, false, /*ctrl=*/true);
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{4, kRecords}));
  EXPECT_EQ(grid_->TopRow(), kRecords - page + 1);  // the last row stands at the bottom
  Key(VK_HOME);
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, kRecords}));
  Key(VK_HOME, false, /*ctrl=*/true);
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, 1}));
  EXPECT_EQ(grid_->TopRow(), 1);
  EXPECT_EQ(events_.lines,
            (Lines{"current 0,2", "current 0," + std::to_string(2 + page), "current 4," + std::to_string(kRecords),
                   "current 0," + std::to_string(kRecords), "current 0,1"}));
}

TEST_F(GridWindowTest, TheWheelScrollsWithoutMovingTheCurrentCell) {
  SendMessageW(grid_->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_GT(grid_->TopRow(), 1);
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(grid_->TopRow(), 1 + static_cast<int>(lines));  // a notch: the system's lines
  SendMessageW(grid_->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(grid_->TopRow(), 1);
  SendMessageW(grid_->Window(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_GT(grid_->ScrollX(), 0);  // Shift: sideways
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, 1}));
  EXPECT_EQ(events_.lines, Lines{});
}

TEST_F(GridWindowTest, AHeaderClickIsReportedButNotASizingOfTheColumn) {
  const RECT header = grid_->CellRect({1, 0});
  const POINT middle{(header.left + header.right) / 2, header.bottom / 2};
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, middle);
  EXPECT_EQ(events_.lines, (Lines{"header 1"}));

  // A press on the border between columns 1 and 2, dragged 30 pixels to the right.
  const int64_t before = grid_->ColumnSpan(1);
  const int border = header.right - 1;
  SendMessageW(grid_->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border, middle.y));
  SendMessageW(grid_->Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border + 30, middle.y));
  SendMessageW(grid_->Window(), WM_LBUTTONUP, 0, MAKELPARAM(border + 30, middle.y));
  Pump();
  EXPECT_EQ(grid_->ColumnSpan(1), before + 30);
  EXPECT_EQ(events_.lines, (Lines{"header 1"}));
  // A press on a header released over another header cell is no click either.
  const RECT other = grid_->CellRect({3, 0});
  SendMessageW(grid_->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x + 30, middle.y));
  SendMessageW(grid_->Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(other.left + 5, middle.y));
  SendMessageW(grid_->Window(), WM_LBUTTONUP, 0, MAKELPARAM(other.left + 5, middle.y));
  Pump();
  EXPECT_EQ(events_.lines, (Lines{"header 1"}));
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, 1}));
}

TEST_F(GridWindowTest, ARightClickReportsTheCellUnderThePointerAndKeepsTheCurrentCell) {
  RightClick(Centre({3, 5}));
  RightClick(Centre({2, 0}));
  // Below the last record: no cell.
  grid_->ScrollRowToTop(kRecords);
  RightClick(POINT{Centre({1, kRecords}).x, grid_->CellRect({1, kRecords}).bottom + 30});
  // The context menu key gives no point.
  SendMessageW(grid_->Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid_->Window()), -1);
  EXPECT_EQ(events_.lines, (Lines{"context 3,5", "context 2,0", "context none", "context none"}));
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{0, 1}));
}

TEST_F(GridWindowTest, TheProgramsSettingOfTheCurrentCellReportsOnlyANewRow) {
  Click({1, 2});
  Click({3, 4}, MK_SHIFT);
  events_.lines.clear();
  grid_->SetCurrentCell({2, 4});  // the same row
  EXPECT_EQ(events_.lines, Lines{});
  EXPECT_EQ(grid_->Selection(), (CellRange{2, 4, 2, 4}));
  grid_->SetCurrentCell({2, 9});
  grid_->SetCurrentCell({2, 9});  // again: nothing
  EXPECT_EQ(events_.lines, (Lines{"current 2,9"}));
  grid_->SetCurrentCell({99, 999});  // beyond the table: its last cell
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{4, kRecords}));
}

TEST_F(GridWindowTest, AnyRowCanBeScrolledToTheTopTheLastOneToo) {
  grid_->ScrollRowToTop(kRecords);
  EXPECT_EQ(grid_->TopRow(), kRecords);
  EXPECT_EQ(grid_->CellRect({0, kRecords}).top, grid_->RowHeight());  // right under the header
  // The scroll bar can still go back, and by hand no further than the last full page.
  SendMessageW(grid_->Window(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid_->TopRow(), kRecords);
  SendMessageW(grid_->Window(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid_->TopRow(), 1);
  SendMessageW(grid_->Window(), WM_VSCROLL, SB_BOTTOM, 0);
  const int page = (kGridHeight - GetSystemMetrics(SM_CYHSCROLL) - grid_->RowHeight()) / grid_->RowHeight();
  EXPECT_EQ(grid_->TopRow(), kRecords - page + 1);
  EXPECT_EQ(events_.lines, Lines{});
}

TEST_F(GridWindowTest, TheTableChangingKeepsTheCellsInsideIt) {
  grid_->SetCurrentCell({3, kRecords});
  table_.SetRowCount(11);  // as a refill of a shorter file would leave it
  grid_->TableChanged();
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{3, 10}));
  EXPECT_LE(grid_->TopRow(), 10);
}

TEST_F(GridWindowTest, ColumnsTakeTheTablesWidthsAndTheirGridLine) {
  for (int col = 0; col < table_.ColCount(); ++col) {
    EXPECT_EQ(grid_->ColumnSpan(col), table_.ColWidth(col) + 1) << "column " << col;
  }
  // The long field's column is far wider than the window: 6 pixels a character, up to 8 for each of
  // the 4,096 shown.
  EXPECT_EQ(grid_->ColumnSpan(4), 8 * 4096 + 1);
}

TEST_F(GridWindowTest, AScreenOfCellsIsPaintedWithinAColumnFarWiderThanTheWindow) {
  // Scrolled to the far end of the widest column: the paint draws its cells, and nothing breaks.
  SendMessageW(grid_->Window(), WM_HSCROLL, SB_RIGHT, 0);
  InvalidateRect(grid_->Window(), nullptr, FALSE);
  UpdateWindow(grid_->Window());
  EXPECT_GT(grid_->ScrollX(), 30'000);
  EXPECT_GT(grid_->LastPaint().cells, 0);
  EXPECT_EQ(grid_->LastPaint().cells, grid_->LastPaint().rows);  // one column in view
}

TEST_F(GridWindowTest, TheBusyCursorShowsOverTheGridUntilItIsTurnedOff) {
  const auto cursorOverGrid = [&] {
    SendMessageW(grid_->Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(grid_->Window()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  grid_->SetBusy(true);
  EXPECT_EQ(cursorOverGrid(), wait);
  grid_->SetBusy(false);
  EXPECT_NE(cursorOverGrid(), wait);
}

TEST_F(GridWindowTest, ADenserScreenScalesRowsAndColumns) {
  const int64_t span = grid_->ColumnSpan(1);
  grid_->SetDpi(192);
  EXPECT_EQ(grid_->RowHeight(), 2 * 18 + 1);
  EXPECT_EQ(grid_->ColumnSpan(1), 2 * (span - 1) + 1);
  grid_->SetDpi(96);
  EXPECT_EQ(grid_->RowHeight(), 19);
  EXPECT_EQ(grid_->ColumnSpan(1), span);
}

}  // namespace
}  // namespace rpo::winapp::test
