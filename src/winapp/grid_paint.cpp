// The grid's painting: only the cells inside the update region, into a back buffer that is then copied
// to the screen in one piece.
#include <algorithm>
#include <utility>

#include "table/display_text.h"
#include "table/record_table.h"
#include "table/row_colour.h"
#include "winapp/cell_text.h"
#include "winapp/gdi.h"
#include "winapp/grid.h"
#include "winapp/ui_font.h"

namespace rpo::winapp {

namespace {

// What the cell fills leave of this colour forms the grid lines.
constexpr COLORREF kGridLine = RGB(0xD0, 0xD0, 0xD0);
// A text that starts further left than this cannot reach the window with the most it draws of a cell
// (a glyph is far narrower than 64 pixels): it is not drawn at all.
constexpr int64_t kFarLeft = -static_cast<int64_t>(kShownUnits + 1) * 64;

// Per channel, bWeight/total of b and the rest of a, truncated. Blend(a, b, 1, 6) is five sixths a
// and one sixth b. total must not be 0.
COLORREF Blend(COLORREF a, COLORREF b, int bWeight, int total) {
  const auto mix = [&](int x, int y) { return (x * (total - bWeight) + y * bWeight) / total; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  SetBkColor(dc, colour);
  // Opaque text output with no characters fills the rectangle; the DC keeps `colour` as its
  // background colour afterwards.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The UTF-16 text is passed as wchar_t, which is 16 bits on Windows.
void DrawText(HDC dc, int x, int y, const RECT& clip, UINT options, std::u16string_view text) {
  ExtTextOutW(dc, x, y, options, &clip, reinterpret_cast<const wchar_t*>(text.data()), static_cast<UINT>(text.size()),
              nullptr);
}

// Times one paint with the performance counter, from construction on.
class Timer {
 public:
  Timer() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
  }
  double Milliseconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / static_cast<double>(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_{};
  LARGE_INTEGER start_{};
};

}  // namespace

void Grid::Paint() {
  const Timer timer;
  const Painting painting(hwnd_);
  const RECT client = Client();
  EnsureBackBuffer(painting.Get(), client.right, client.bottom);
  // Without a back buffer nothing is drawn.
  if (!backDc_) return;
  const RECT& area = painting.Area();
  int paintedRows = 0;
  int paintedCells = 0;
  {
    const SelectedObject font(backDc_.Get(), Font());
    // The header is painted only when the update area reaches above rowHeight, and the rows only
    // when it reaches below it.
    if (area.top < rows_.rowHeight) PaintHeader(backDc_.Get(), area);
    if (area.bottom > rows_.rowHeight) PaintRows(backDc_.Get(), area, paintedRows, paintedCells);
  }
  // The back buffer uses client coordinates, so only the update area is copied, to the same place.
  BitBlt(painting.Get(), area.left, area.top, area.right - area.left, area.bottom - area.top, backDc_.Get(), area.left,
         area.top, SRCCOPY);
  lastPaint_ = PaintStats{timer.Milliseconds(), paintedRows, paintedCells};
}

void Grid::PaintHeader(HDC dc, const RECT& area) {
  const int height = rows_.rowHeight;
  const RECT strip{area.left, 0, area.right, height};
  // The fixed row's gradient, as the designed grid drew it: from the window colour down to a shade of
  // the button face.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF from = GetSysColor(COLOR_WINDOW);
  const COLORREF to = Blend(face, GetSysColor(COLOR_BTNSHADOW), 1, 6);
  // One-pixel bands from y 0 to height - 2, with weight y of height - 2. With height 19 the
  // weights run 0..17 of 17: band 0 is the window colour and band 17 is `to`.
  for (int y = 0; y < height - 1; ++y) {
    Fill(dc, RECT{strip.left, y, strip.right, y + 1}, Blend(from, to, y, std::max(height - 2, 1)));
  }
  // Lines a shade lighter than the button shadow, as a flat header has them.
  const COLORREF line = Blend(face, GetSysColor(COLOR_BTNSHADOW), 2, 3);
  Fill(dc, RECT{strip.left, height - 1, strip.right, height}, line);

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // The first column at the area's left edge in content pixels; a negative left is treated as 0.
  int col = columns_.ColumnAt(scrollX_ + std::max<LONG>(area.left, 0));
  if (col < 0) col = columns_.Count();  // the area lies right of the last column
  for (; col < columns_.Count(); ++col) {
    const int64_t left = columns_.Left(col) - scrollX_;
    // Columns are in order, so the first one starting at or right of the area ends the loop.
    if (left >= area.right) break;
    const int64_t right = columns_.Right(col) - scrollX_;
    // Clamped so the rectangle fits in LONG even for a column millions of pixels wide. With the
    // right edge capped at area.right + 1, the column's line falls just outside the area.
    const RECT cell{static_cast<LONG>(std::max<int64_t>(left, -1)), 0,
                    static_cast<LONG>(std::min<int64_t>(right, area.right + 1)), height - 1};
    // The pressed header is shaded only while the mouse is still inside it.
    if (col == pressedHeader_ && pressedHeaderInside_) {
      Fill(dc, RECT{cell.left, 0, cell.right - 1, height - 1}, Blend(face, line, 1, 3));
    }
    Fill(dc, RECT{cell.right - 1, 0, cell.right, height - 1}, line);
    // The clip leaves out the cell's right line.
    const RECT clip{cell.left, cell.top, cell.right - 1, cell.bottom};
    // Past the break, left is below area.right; this check bounds it from below too, so the cast
    // to int stays in range.
    if (left + Scale(2) > kFarLeft) {
      DrawText(dc, static_cast<int>(left) + Scale(2), Scale(2), clip, ETO_CLIPPED,
               DisplayText(table_, col, 0, displayScratch_));
    }
  }
  // Right of the last column the header strip is window-coloured.
  if (columns_.Total() - scrollX_ < area.right) {
    Fill(dc, RECT{static_cast<LONG>(std::max<int64_t>(columns_.Total() - scrollX_, area.left)), 0, area.right, height},
         GetSysColor(COLOR_WINDOW));
  }
  // Back to opaque for the rows, which draw text over their fill.
  SetBkMode(dc, OPAQUE);
}

void Grid::PaintRows(HDC dc, const RECT& area, int& paintedRows, int& paintedCells) {
  const int rowH = rows_.rowHeight;
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  const auto colour = [&](CellColour c) {
    switch (c) {
      case CellColour::ColorR:
        return colorR_;
      case CellColour::ColorEC:
        return colorEC_;
      case CellColour::Window:
        return window;
      case CellColour::WindowText:
        return windowText;
      case CellColour::Highlight:
        return highlight;
      case CellColour::HighlightText:
        return highlightText;
    }
    // An unknown value falls back to the window colour.
    return window;
  };

  // The header part of the area is first taken out, since division rounds toward zero. With
  // rowHeight 19, top 10 and area.top 50: (50 - 19) / 19 = 1, so row 11.
  const int first = rows_.top + std::max(0, static_cast<int>(area.top) - rowH) / rowH;
  // The bottom is exclusive, hence the -1. With rowHeight 19 and top 10, a bottom of 57 gives row
  // 11 and 58 gives row 12. The result is capped at the last row, so first > last when no record
  // row is shown.
  const int last = static_cast<int>(std::min<int64_t>(
      rows_.rowCount - 1, int64_t{rows_.top} + (static_cast<int64_t>(area.bottom) - rowH - 1) / rowH));
  // -1 when the area lies right of every column; then only the window fill is done.
  const int firstCol = columns_.ColumnAt(scrollX_ + std::max<LONG>(area.left, 0));
  const int64_t cellsRight = std::min<int64_t>(columns_.Total() - scrollX_, area.right);
  const int64_t cellsBottom = std::min<int64_t>(rows_.RowTop(last) + rowH, area.bottom);

  // The grid lines are what the cells leave of this fill; outside the cells the window colour.
  const RECT body{area.left, std::max<LONG>(area.top, rowH), area.right, area.bottom};
  Fill(dc, body, window);
  if (first <= last && firstCol >= 0) {
    // The cells drawn next cover all but their right and bottom pixel, which stay this grid
    // colour.
    Fill(dc, RECT{body.left, body.top, static_cast<LONG>(cellsRight), static_cast<LONG>(cellsBottom)}, kGridLine);
  }
  if (first > last || firstCol < 0) return;

  const CellRange selection = Selection();
  // The focus rectangle is drawn only while the grid itself has the focus and no editor is open.
  const bool focused = GetFocus() == hwnd_ && !editor_.IsOpen();
  const int textDx = Scale(1);
  for (int row = first; row <= last; ++row, ++paintedRows) {
    const int y = static_cast<int>(rows_.RowTop(row));
    // The row's column-2 start goes to CellColoursFor together with the row and the selection.
    // When it returns nothing, the window colours apply.
    const Text column2 = table_.CellStart(2, row, 1);
    for (int col = firstCol; col < columns_.Count(); ++col) {
      const int64_t left = columns_.Left(col) - scrollX_;
      if (left >= area.right) break;
      const int64_t right = columns_.Right(col) - scrollX_;
      const bool selected = selection.Contains(col, row);
      const CellColours colours =
          CellColoursFor(row, column2, selected).value_or(CellColours{CellColour::Window, CellColour::WindowText});
      // right - 1 and y + rowH - 1 leave the grid line; the clamps keep huge columns within LONG.
      const RECT cell{static_cast<LONG>(std::max<int64_t>(left, -1)), y,
                      static_cast<LONG>(std::min<int64_t>(right - 1, area.right)), y + rowH - 1};
      SetBkColor(dc, colour(colours.fill));
      SetTextColor(dc, colour(colours.text));
      if (left + textDx > kFarLeft) {
        DrawText(dc, static_cast<int>(left) + textDx, y + textDx, cell, ETO_OPAQUE | ETO_CLIPPED,
                 DisplayText(table_, col, row, displayScratch_));
      } else {
        // A cell too far left for its text still gets its fill colour.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
      }
      if (focused && col == current_.col && row == current_.row) DrawFocusRect(dc, &cell);
      ++paintedCells;
    }
  }
}

HFONT Grid::Font() {
  if (font_ != nullptr) return font_;
  // A font set from outside wins; otherwise one for the current DPI is created once and kept.
  if (!ownFont_) ownFont_.Reset(CreateFormFont(dpi_));
  return ownFont_.Get();
}

void Grid::EnsureBackBuffer(HDC dc, int width, int height) {
  // The buffer only grows: a smaller client reuses it, and Paint copies only the update area.
  if (backDc_ && width <= backWidth_ && height <= backHeight_) return;
  ReleaseBackBuffer();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = std::max(width, 1);
  // A negative height gives a top-down bitmap, so its rows run downward like the client's.
  info.bmiHeader.biHeight = -std::max(height, 1);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OwnedBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  MemoryDc memory(dc);
  // The old buffer is already released, so on failure backDc_ stays empty and Paint draws nothing.
  if (!bitmap || !memory) return;
  backBitmap_ = std::move(bitmap);
  backDc_ = std::move(memory);
  // The selection is kept so ReleaseBackBuffer can undo it before deleting the bitmap.
  backSelection_ = SelectedObject(backDc_.Get(), backBitmap_.Get());
  backWidth_ = std::max(width, 1);
  backHeight_ = std::max(height, 1);
}

void Grid::ReleaseBackBuffer() {
  // The bitmap out of the device context first: a selected bitmap cannot be deleted.
  backSelection_.Reset();
  backDc_.Reset();
  backBitmap_.Reset();
  // Zero sizes make the next EnsureBackBuffer call create a buffer.
  backWidth_ = backHeight_ = 0;
}

}  // namespace rpo::winapp
