// The grid's mouse and keys.
#include <algorithm>

#include "table/record_table.h"
#include "winapp/grid.h"

namespace rpo::winapp {

namespace {

constexpr int kBorderGrip = 3;  // pixels either side of a header border that start a sizing, at 96 dpi
constexpr int kMinColumnWidth = 3;

bool KeyDown(int key) { return GetKeyState(key) < 0; }

std::optional<MoveKey> MoveKeyFor(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return MoveKey::Left;
    case VK_RIGHT:
      return MoveKey::Right;
    case VK_UP:
      return MoveKey::Up;
    case VK_DOWN:
      return MoveKey::Down;
    case VK_PRIOR:
      return MoveKey::PageUp;
    case VK_NEXT:
      return MoveKey::PageDown;
    case VK_HOME:
      return MoveKey::Home;
    case VK_END:
      return MoveKey::End;
    default:
      return std::nullopt;
  }
}

}  // namespace

void Grid::OnKeyDown(WPARAM key) {
  if (const std::optional<MoveKey> move = MoveKeyFor(key)) {
    const Move to =
        MoveFor(*move, KeyDown(VK_CONTROL), current_, rows_.top, FullRows(), rows_.rowCount, columns_.Count());
    ScrollTo(to.top, scrollX_);
    MoveCurrent(to.current, KeyDown(VK_SHIFT));
    return;
  }
  if (key == VK_RETURN || key == VK_F2) OpenEditor(std::nullopt);
  // Ctrl+C copies the current cell (an open editor copies its own selection: it has the keys then).
  if (key == 'C' && KeyDown(VK_CONTROL) && !KeyDown(VK_MENU) && !KeyDown(VK_SHIFT)) events_.CopyKey(current_);
}

void Grid::OnChar(wchar_t ch) {
  // A character typed on the grid opens the editor and goes into it, in place of the cell's text.
  if (ch < 0x20 || ch == 0x7F || editor_.IsOpen()) return;
  OpenEditor(ch);
}

void Grid::OnLeftDown(int x, int y, bool shift, bool doubleClick) {
  // Any press first closes an open editor; then the grid takes the focus (the other way round, the
  // grid's focus would go straight back to the editor).
  const bool wasEditing = editor_.IsOpen();
  if (wasEditing) CloseEditor(true);
  if (GetFocus() != hwnd_) SetFocus(hwnd_);

  const std::optional<CellPos> cell = CellAt(columns_, rows_, scrollX_, x, y);
  if (y >= 0 && y < rows_.rowHeight) {
    const int border = columns_.BorderAt(scrollX_ + x, Scale(kBorderGrip));
    if (border >= 0) {
      drag_ = Drag::Size;
      sizedColumn_ = border;
      sizeStartX_ = x;
      sizeStartSpan_ = columns_.Span(border);
    } else if (cell) {
      drag_ = Drag::Header;
      pressedHeader_ = cell->col;
      pressedHeaderInside_ = true;
      InvalidateRow(0);
    } else {
      return;
    }
    SetCapture(hwnd_);
    return;
  }
  if (!cell) return;
  if (doubleClick) {
    MoveCurrent(*cell, false);
    OpenEditor(std::nullopt);
    return;
  }
  pressedOnCurrent_ = !shift && !wasEditing && *cell == current_;
  MoveCurrent(*cell, shift);
  drag_ = Drag::Select;
  SetCapture(hwnd_);
}

void Grid::OnMouseMove(int x, int y) {
  switch (drag_) {
    case Drag::Size: {
      const int64_t span = std::max<int64_t>(sizeStartSpan_ + (x - sizeStartX_), Scale(kMinColumnWidth) + 1);
      if (span == columns_.Span(sizedColumn_)) return;
      columns_.SetSpan(sizedColumn_, span);
      UpdateScrollBars();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return;
    }
    case Drag::Header: {
      const bool inside = y >= 0 && y < rows_.rowHeight && columns_.ColumnAt(scrollX_ + x) == pressedHeader_ && x >= 0;
      if (inside != pressedHeaderInside_) {
        pressedHeaderInside_ = inside;
        InvalidateRow(0);
      }
      return;
    }
    case Drag::Select: {
      // The range follows the pointer; beyond the window's edges it scrolls a row or a column on.
      const RECT client = Client();
      const int cx = std::clamp(x, 0, std::max<int>(client.right - 1, 0));
      const int col = columns_.ColumnAt(scrollX_ + cx);
      int row = 0;
      if (y < rows_.rowHeight) {
        row = rows_.top - 1;
      } else if (y >= client.bottom) {
        row = rows_.top + FullRows();
      } else if (const std::optional<int> at = rows_.RowAt(y)) {
        row = *at;
      } else {
        row = rows_.rowCount - 1;
      }
      CellPos to{col >= 0 ? col : columns_.Count() - 1, row};
      if (x < 0) to.col = std::max(columns_.ColumnAt(scrollX_) - 1, 0);
      if (x >= client.right)
        to.col = std::min(columns_.ColumnAt(scrollX_ + client.right - 1) + 1, columns_.Count() - 1);
      to.row = std::clamp(to.row, 1, rows_.rowCount - 1);
      if (!(to == current_)) {
        pressedOnCurrent_ = false;
        MoveCurrent(to, true);
      }
      return;
    }
    case Drag::None:
      return;
  }
}

void Grid::OnLeftUp(int x, int y) {
  // ReleaseCapture sends WM_CAPTURECHANGED at once, which forgets the press: read it first.
  const Drag drag = drag_;
  const int header = pressedHeader_;
  const bool headerInside = pressedHeaderInside_;
  const bool onCurrent = pressedOnCurrent_;
  drag_ = Drag::None;
  pressedHeader_ = -1;
  pressedHeaderInside_ = false;
  pressedOnCurrent_ = false;
  sizedColumn_ = -1;
  if (GetCapture() == hwnd_) ReleaseCapture();

  if (drag == Drag::Header) {
    InvalidateRow(0);
    if (headerInside) events_.HeaderClicked(header);
    return;
  }
  // A click on the cell that was current already opens its editor, its text selected.
  if (drag == Drag::Select && onCurrent && CellAt(columns_, rows_, scrollX_, x, y) == std::optional(current_)) {
    OpenEditor(std::nullopt);
  }
}

void Grid::OnCaptureLost() {
  if (drag_ == Drag::Header) InvalidateRow(0);
  drag_ = Drag::None;
  pressedHeader_ = -1;
  pressedHeaderInside_ = false;
  pressedOnCurrent_ = false;
  sizedColumn_ = -1;
}

void Grid::OnRightDown() {
  // A press of any button ends the edit; the current cell stays where it is.
  if (editor_.IsOpen()) CloseEditor(true);
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
}

void Grid::OnContextMenu(LPARAM screenPoint) {
  // The context menu key gives no point: it names no cell.
  if (screenPoint == -1) {
    events_.ContextCell(std::nullopt);
    return;
  }
  POINT p{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
  ScreenToClient(hwnd_, &p);
  const RECT client = Client();
  if (p.x >= client.right || p.y >= client.bottom) {
    events_.ContextCell(std::nullopt);
    return;
  }
  events_.ContextCell(CellAt(columns_, rows_, scrollX_, p.x, p.y));
}

bool Grid::OnSetCursor() {
  if (busy_) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
  }
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(hwnd_, &p);
  const bool onBorder = p.y >= 0 && p.y < rows_.rowHeight && columns_.BorderAt(scrollX_ + p.x, Scale(kBorderGrip)) >= 0;
  if (drag_ == Drag::Size || onBorder) {
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    return true;
  }
  return false;
}

}  // namespace rpo::winapp
