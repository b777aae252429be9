#pragma once

// The grid's geometry without the window: where columns and rows lie, which cell is under a point,
// and how the keys and the selection move. Pure arithmetic, so that it is tested apart from painting.
#include <cstdint>
#include <optional>
#include <vector>

namespace rpo::winapp {

// A cell of the table: row 0 is the fixed header row.
struct CellPos {
  int col = 0;
  int row = 0;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

// The columns in content pixels, before horizontal scrolling. A column's span is its width and its
// one-pixel grid line. 64-bit: a field of a million characters makes a column millions of pixels wide.
class ColumnLayout {
 public:
  void Assign(const std::vector<int64_t>& spans);
  void SetSpan(int col, int64_t span);

  int Count() const { return static_cast<int>(rights_.size()); }
  int64_t Span(int col) const { return Right(col) - Left(col); }
  int64_t Left(int col) const { return col <= 0 ? 0 : rights_[static_cast<size_t>(col) - 1]; }
  int64_t Right(int col) const { return rights_[static_cast<size_t>(col)]; }
  int64_t Total() const { return rights_.empty() ? 0 : rights_.back(); }

  // The column that holds x; -1 left of the first and beyond the last.
  int ColumnAt(int64_t x) const;
  // The column whose right edge lies within `grip` pixels of x (the nearest one); -1 when none does.
  int BorderAt(int64_t x, int grip) const;

 private:
  std::vector<int64_t> rights_;  // where each column ends
};

// The rows: every row, the header included, is `rowHeight` pixels with its grid line; `top` is the
// first record row shown under the header.
struct RowLayout {
  int rowHeight = 19;
  int rowCount = 2;  // the header row included
  int top = 1;

  // Rows that fit whole under the header in `clientHeight` pixels; at least one.
  int FullRows(int clientHeight) const;
  // The last top row that the scrolling by hand reaches: the last page stands full. (The program may
  // put any row on top, also one of the last.)
  int MaxTopByHand(int clientHeight) const;
  // The row at y in client pixels: 0 for the header; nullopt below the last row or above the grid.
  std::optional<int> RowAt(int y) const;
  // The client y where a row's cell begins (the header at 0); for a row above `top`, a negative y.
  int64_t RowTop(int row) const;
};

// The cell under a client point; nullopt on no cell (beyond the last column or row, a negative point).
std::optional<CellPos> CellAt(const ColumnLayout& columns, const RowLayout& rows, int64_t scrollX, int x, int y);

// The rectangle of cells between the anchor of a range selection and the current cell.
struct CellRange {
  int left = 0;
  int top = 1;
  int right = 0;
  int bottom = 1;

  static CellRange Between(CellPos anchor, CellPos current);
  bool Contains(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The keys that move the current cell.
enum class MoveKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

struct Move {
  CellPos current;
  int top = 1;
};

// Where a key takes the current cell and the top row. Record rows only (1 .. rowCount-1), columns
// 0 .. colCount-1. Home and End go to the first and last column of the row, with Ctrl to the first
// and the last record; a page key moves the current row and the top row by a page.
Move MoveFor(MoveKey key, bool ctrl, CellPos current, int top, int fullRows, int rowCount, int colCount);

// The top row that shows `row` whole: unchanged when it is shown already.
int TopToShow(int row, int top, int fullRows);

}  // namespace rpo::winapp
