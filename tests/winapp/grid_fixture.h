#pragma once

// A shown window with the grid over a small table, driven by messages in process: what the grid
// reports is recorded as readable lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "table/record_table.h"
#include "winapp/grid.h"
#include "winapp/win.h"

namespace rpo::winapp::test {

// The events as lines: "current 2,5", "text 2,5 'RX'", "header 1", "context 3,0", "context none",
// "copy 2,5".
class RecordedEvents final : public GridEvents {
 public:
  explicit RecordedEvents(RecordTable& table) : table_(table) {}
  void HeaderClicked(int col) override;
  void CurrentCellChanged(CellPos cell) override;
  // Stores the text as the program does.
  void CellTextSet(CellPos cell, const Text& text) override;
  void ContextCell(std::optional<CellPos> cell) override;
  void CopyKey(CellPos cell) override;

  std::vector<std::string> lines;
  std::vector<Text> texts;  // every text handed over, whole

 private:
  RecordTable& table_;
};

class GridWindowTest : public testing::Test {
 protected:
  static constexpr int kRecords = 30;
  static constexpr int kLongRow = 4;  // its column 4 holds 40,000 characters
  static constexpr int kGridWidth = 580;
  static constexpr int kGridHeight = 380;

  // One window behind all the cases of a suite: under Wine without a window manager, a shown
  // top-level window takes two seconds to go.
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The text of record `row` in column `col` as the table was filled.
  static Text Field(int col, int row);

  void Pump();
  POINT Centre(CellPos cell) const;
  void Press(UINT down, UINT up, POINT p, WPARAM keys = 0);
  void Click(CellPos cell, WPARAM keys = 0) { Press(WM_LBUTTONDOWN, WM_LBUTTONUP, Centre(cell), keys); }
  void RightClick(POINT p);
  // A key pressed on whatever has the focus, with Shift and Ctrl held as given.
  void Key(UINT vk, bool shift = false, bool ctrl = false);
  void Char(wchar_t ch);
  // The editor's text and selection.
  Text EditorText() const;
  std::pair<DWORD, DWORD> EditorSelection() const;
  // A balloon of this thread is up.
  bool WarningShown() const;

  RecordTable table_;
  RecordedEvents events_{table_};
  std::unique_ptr<Grid> grid_;
  static HWND parent_;
  static HWND other_;  // another control that can take the focus
  static std::vector<UINT> parentCommands_;
};

}  // namespace rpo::winapp::test
