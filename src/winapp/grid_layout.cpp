/*
 * Grid geometry as plain arithmetic. ColumnLayout keeps each column's cumulative right edge, so a
 * point is found by binary search. RowLayout maps client y to rows: the header stays fixed at y 0
 * and record rows count on from `top`. CellAt adds the horizontal scroll and asks both layouts.
 * MoveFor turns a key into a new current cell and top row, then calls TopToShow so the current row
 * stays whole on screen.
 */
#include "winapp/grid_layout.h"

#include <algorithm>

namespace rpo::winapp {

// Each span is raised to at least 1, so the right edges strictly increase; the binary searches in
// ColumnAt and BorderAt rely on that. Spans {10, 0, 5} give rights {10, 11, 16}.
void ColumnLayout::Assign(const std::vector<int64_t>& spans) {
  rights_.resize(spans.size());
  int64_t right = 0;
  for (size_t c = 0; c < spans.size(); ++c) {
    right += std::max<int64_t>(spans[c], 1);
    rights_[c] = right;
  }
}

// Moves this column's right edge and every later one by the change, so the other spans keep their
// widths. With rights {10, 11, 16}, SetSpan(1, 4) gives a change of 4 - 1 = 3 and rights {10, 14,
// 19}. An index out of range is ignored.
void ColumnLayout::SetSpan(int col, int64_t span) {
  if (col < 0 || col >= Count()) return;
  const int64_t change = std::max<int64_t>(span, 1) - Span(col);
  for (auto c = static_cast<size_t>(col); c < rights_.size(); ++c) rights_[c] += change;
}

int ColumnLayout::ColumnAt(int64_t x) const {
  if (x < 0) return -1;
  // The first right edge greater than x: a right edge is its column's exclusive end. With rights
  // {10, 11, 16}, x = 10 gives column 1 and x = 16 gives -1.
  const auto it = std::upper_bound(rights_.begin(), rights_.end(), x);
  return it == rights_.end() ? -1 : static_cast<int>(it - rights_.begin());
}

int ColumnLayout::BorderAt(int64_t x, int grip) const {
  // The first right edge at or after x - grip; those after it within the grip may lie nearer to x.
  auto it = std::lower_bound(rights_.begin(), rights_.end(), x - grip);
  int best = -1;
  // One past the grip, so the first edge inside the window always wins.
  int64_t bestDistance = grip + 1;
  for (; it != rights_.end() && *it <= x + grip; ++it) {
    const int64_t distance = *it > x ? *it - x : x - *it;
    if (distance <= bestDistance) {  // a tie goes to the right one, which a narrow column needs
      bestDistance = distance;
      best = static_cast<int>(it - rights_.begin());
    }
  }
  return best;
}

// Client height minus the header row, floored to whole rows: 100 pixels at 19 per row gives (100 -
// 19) / 19 = 4.
int RowLayout::FullRows(int clientHeight) const { return std::max(1, (clientHeight - rowHeight) / rowHeight); }

// With 50 rows and 4 full rows this gives 46; never below 1, so the header is never the top row.
int RowLayout::MaxTopByHand(int clientHeight) const { return std::max(1, rowCount - FullRows(clientHeight)); }

std::optional<int> RowLayout::RowAt(int y) const {
  if (y < 0) return std::nullopt;
  if (y < rowHeight) return 0;
  // Done in 64 bits so top plus the offset cannot overflow. With rowHeight 19, top 10 and y 45:
  // (45 - 19) / 19 = 1, so row 11.
  const int64_t row = int64_t{top} + (y - rowHeight) / rowHeight;
  if (row >= rowCount) return std::nullopt;
  return static_cast<int>(row);
}

int64_t RowLayout::RowTop(int row) const {
  if (row == 0) return 0;
  // With top 10, row 12 lies at 19 + 2 * 19 = 57 and row 8 at 19 - 2 * 19 = -19.
  return rowHeight + (int64_t{row} - top) * rowHeight;
}

std::optional<CellPos> CellAt(const ColumnLayout& columns, const RowLayout& rows, int64_t scrollX, int x, int y) {
  // Checked before scrolling is added: once scrolled, scrollX + x could still land inside a
  // column.
  if (x < 0) return std::nullopt;
  const std::optional<int> row = rows.RowAt(y);
  if (!row) return std::nullopt;
  const int col = columns.ColumnAt(scrollX + x);
  if (col < 0) return std::nullopt;
  return CellPos{col, *row};
}

CellRange CellRange::Between(CellPos anchor, CellPos current) {
  // Sorts the corners, so Contains works whichever way the selection was dragged.
  return CellRange{std::min(anchor.col, current.col), std::min(anchor.row, current.row),
                   std::max(anchor.col, current.col), std::max(anchor.row, current.row)};
}

Move MoveFor(MoveKey key, bool ctrl, CellPos current, int top, int fullRows, int rowCount, int colCount) {
  // Both bounds are kept at or above the clamp's lower limit, so the clamps below stay valid with
  // only the header row or no columns.
  const int lastRow = std::max(1, rowCount - 1);
  const int lastCol = std::max(0, colCount - 1);
  const int page = std::max(1, fullRows);
  Move move{current, top};
  switch (key) {
    case MoveKey::Left:
      --move.current.col;
      break;
    case MoveKey::Right:
      ++move.current.col;
      break;
    case MoveKey::Up:
      --move.current.row;
      break;
    case MoveKey::Down:
      ++move.current.row;
      break;
    case MoveKey::PageUp:
      move.current.row -= page;
      move.top -= page;
      break;
    case MoveKey::PageDown:
      move.current.row += page;
      move.top += page;
      break;
    case MoveKey::Home:
      move.current.col = 0;
      if (ctrl) move.current.row = 1;
      break;
    case MoveKey::End:
      move.current.col = lastCol;
      if (ctrl) move.current.row = lastRow;
      break;
  }
  // Every key's result is brought into range here: Left at column 0 stays 0, and PageDown past the
  // end stops at lastRow.
  move.current.col = std::clamp(move.current.col, 0, lastCol);
  move.current.row = std::clamp(move.current.row, 1, lastRow);
  // A page key keeps the last page full, unless the program had put a later row on top already.
  move.top = std::clamp(move.top, 1, std::max({1, rowCount - page, top}));
  // Near the start, PageUp from row 3 with top 2 and a page of 10 gives -7 and -8, which clamp to
  // 1 and 1; TopToShow then leaves top at 1.
  move.top = TopToShow(move.current.row, move.top, page);
  return move;
}

int TopToShow(int row, int top, int fullRows) {
  if (row < top) return std::max(row, 1);
  // Puts the row at the bottom of the page: row 30 with top 10 and 15 full rows gives 30 - 15 + 1
  // = 16.
  if (row >= top + fullRows) return std::max(1, row - fullRows + 1);
  return top;
}

}  // namespace rpo::winapp
