/*
 * A Win32 child window that shows a record table, keeps the current cell, the selection's anchor,
 * the column layout, the top row and a 64-bit horizontal offset, and scrolls over them. Messages
 * arrive through OnMessage and go to handlers here and in the input and paint code; the program's
 * calls change the same state. Most changes follow one order: commit an open editor, change the
 * state, set the scroll bars again, then invalidate so that WM_PAINT draws later. Row 0 is the
 * header, so data rows and the top row are kept from 1 up, and columns from 0.
 */
#include "winapp/grid.h"

#include <windowsx.h>

#include <algorithm>
#include <limits>

#include "form/form_layout.h"
#include "table/record_table.h"
#include "winapp/dpi.h"
#include "winapp/scroll_scale.h"

namespace rpo::winapp {

namespace {

// One class name for every grid; the constructor registers it each time.
constexpr wchar_t kClassName[] = L"RpoviewGrid";
constexpr int kLineStep = 16;  // pixels a sideways step moves at 96 dpi
// GDI takes coordinates up to 2^27; a column may lie millions of pixels away.
constexpr int64_t kFarAway = int64_t{1} << 24;

// Clamps a 64-bit coordinate to ±2^24 so GDI gets a value it takes; e.g. a column edge at
// 100,000,000 becomes 16,777,216, still far off the window.
LONG Near(int64_t v) { return static_cast<LONG>(std::clamp(v, -kFarAway, kFarAway)); }

// A column's span on the screen: its designed width scaled to the screen's pixels per inch, and its
// grid line. In 64 bits: the table's widths go up to the largest int.
int64_t SpanFor(int designedWidth, int dpi) { return int64_t{designedWidth} * dpi / 96 + 1; }

}  // namespace

// The window class is registered and dpi_ is read before CreateWindowExW, which sends WM_NCCREATE
// to this object (passed as the creation parameter), so hwnd_ is set before the constructor goes
// on.
Grid::Grid(HWND parent, int id, const RecordTable& table, GridEvents& events)
    : table_(table), events_(events), editor_(*this) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowThunk;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly for the second grid: the class is there

  dpi_ = WindowDpi(parent);
  // Zero size and no WS_VISIBLE: the parent places and shows it.
  CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                  static_cast<WindowHandler*>(this));
  // The +1 is the row's grid line, as in the column spans.
  rows_.rowHeight = Scale(kDefaultRowHeight) + 1;
  TableChanged();
}

Grid::~Grid() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

LRESULT Grid::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      hwnd_ = hwnd;
      break;
    case WM_NCDESTROY:
      // The back buffer goes while the window still exists; hwnd_ is nulled so the destructor does
      // not destroy it twice and later calls that check hwnd_ do nothing.
      ReleaseBackBuffer();
      hwnd_ = nullptr;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
      editor_.Discard();
      break;
    case WM_SETFONT:
      // The font is the sender's and is only stored here; a nonzero low word of lParam asks for a
      // redraw.
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_ERASEBKGND:
      // Nothing is erased here; WM_PAINT draws the area.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // A new size changes how many rows fit and how far the view can scroll.
      UpdateScrollBars();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: {
      // Arrows and characters are the grid's; so are Enter (it opens the editor) and Escape, which
      // the dialog manager would otherwise turn into IDOK and IDCANCEL.
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // lParam may be null when the dialog manager asks only for the code.
      const auto* message = reinterpret_cast<const MSG*>(lParam);
      if (message != nullptr && message->message == WM_KEYDOWN &&
          (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS:
      // While editing, the focus goes on to the editor so typing continues there.
      if (editor_.IsOpen()) {
        SetFocus(editor_.Window());
        return 0;
      }
      InvalidateSelection();
      return 0;
    case WM_KILLFOCUS:
      InvalidateSelection();
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return 0;
    case WM_CHAR:
      OnChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnLeftDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_SHIFT) != 0, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window that takes the capture; only losing it to another window (or none)
      // forgets the press.
      if (reinterpret_cast<HWND>(lParam) != hwnd_) OnCaptureLost();
      return 0;
    case WM_RBUTTONDOWN:
      OnRightDown();
      return 0;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return 0;
    case WM_SETCURSOR:
      // Only in the client area; when OnSetCursor sets nothing, DefWindowProcW gives the class's
      // arrow.
      if (LOWORD(lParam) == HTCLIENT && OnSetCursor()) return TRUE;
      break;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0);
      return 0;
    case WM_MOUSEHWHEEL:
      // Tilting right scrolls right: the opposite sign of the vertical wheel's "away from you".
      OnWheel(-GET_WHEEL_DELTA_WPARAM(wParam), true);
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam));
      return 0;
    case WM_COMMAND:
      editor_.OnCommand(wParam, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == CellEditor::kWarningTimer) editor_.OnWarningTimer();
      return 0;
    case CellEditor::kFocusLostMessage:
      editor_.OnFocusLost(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- What the program tells it ---------------------------------------------------------------------

void Grid::TableChanged() {
  // An editor open while the table changed under it goes without a last hand-over: its cell may hold
  // another record now, and what it had was handed over as it was typed.
  editor_.Discard();
  // At least one column, so the clamp range 0..cols-1 below is never empty.
  const int cols = std::max(table_.ColCount(), 1);
  // E.g. three sized columns growing to five: columns 0–2 keep their spans, 3 and 4 take SpanFor
  // of the table's widths.
  if (columns_.Count() != cols) {
    // Columns the grid has sized keep their width; new ones take the table's.
    std::vector<int64_t> spans(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
      spans[static_cast<size_t>(c)] = c < columns_.Count() ? columns_.Span(c) : SpanFor(table_.ColWidth(c), dpi_);
    }
    columns_.Assign(spans);
  }
  // At least the header and one row, so the clamp range 1..rowCount-1 is never empty; an empty
  // table leaves row 1 current.
  rows_.rowCount = std::max(table_.RowCount(), 2);
  const auto clampCell = [&](CellPos cell) {
    return CellPos{std::clamp(cell.col, 0, cols - 1), std::clamp(cell.row, 1, rows_.rowCount - 1)};
  };
  current_ = clampCell(current_);
  anchor_ = clampCell(anchor_);
  rows_.top = std::clamp(rows_.top, 1, rows_.rowCount - 1);
  UpdateScrollBars();
  // hwnd_ is null if window creation failed.
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Invalidating before and after the change repaints both the old and the new selection.
void Grid::SetCurrentCell(CellPos cell) {
  if (editor_.IsOpen()) CloseEditor(true);
  cell.col = std::clamp(cell.col, 0, columns_.Count() - 1);
  cell.row = std::clamp(cell.row, 1, rows_.rowCount - 1);
  const bool rowChanged = cell.row != current_.row;
  InvalidateSelection();
  current_ = cell;
  anchor_ = cell;
  InvalidateSelection();
  ScrollToShow(cell);
  if (rowChanged) events_.CurrentCellChanged(current_);
}

// Setting top directly, not through ScrollTo, lets a last row reach the top; UpdateScrollBars then
// widens the bar's range to that top.
void Grid::ScrollRowToTop(int row) {
  if (editor_.IsOpen()) CloseEditor(true);
  const int top = std::clamp(row, 1, rows_.rowCount - 1);
  if (top == rows_.top) return;
  rows_.top = top;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Widths the user dragged are replaced; the offset is clamped to the new total before the bars are
// set.
void Grid::SetColumnWidths() {
  if (editor_.IsOpen()) CloseEditor(true);
  std::vector<int64_t> spans(static_cast<size_t>(std::max(table_.ColCount(), 1)));
  for (size_t c = 0; c < spans.size(); ++c) spans[c] = SpanFor(table_.ColWidth(static_cast<int>(c)), dpi_);
  columns_.Assign(spans);
  scrollX_ = std::clamp<int64_t>(scrollX_, 0, MaxScrollX());
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Grid::SetRecordColours(COLORREF colorR, COLORREF colorEC) {
  colorR_ = colorR;
  colorEC_ = colorEC;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The cursor changes at once only if the pointer is over the grid; elsewhere WM_SETCURSOR reads
// busy_ when it comes.
void Grid::SetBusy(bool busy) {
  busy_ = busy;
  POINT p{};
  GetCursorPos(&p);
  if (WindowFromPoint(p) == hwnd_) SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void Grid::FinishEditing() {
  if (editor_.IsOpen()) CloseEditor(true);
}

// Each span is scaled without its grid line, which is added back: 101 at 96 dpi becomes
// 100*144/96+1 = 151 at 144. The offset scales by the same ratio, and both use the old dpi_ before
// it is replaced.
void Grid::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  if (editor_.IsOpen()) CloseEditor(true);
  std::vector<int64_t> spans(static_cast<size_t>(columns_.Count()));
  for (int c = 0; c < columns_.Count(); ++c) {
    spans[static_cast<size_t>(c)] = (columns_.Span(c) - 1) * dpi / dpi_ + 1;
  }
  scrollX_ = scrollX_ * dpi / dpi_;
  dpi_ = dpi;
  columns_.Assign(spans);
  rows_.rowHeight = Scale(kDefaultRowHeight) + 1;
  ownFont_.Reset();
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Rows come from the row layout, columns from the layout less the offset; Near keeps a far cell's
// rectangle representable.
RECT Grid::CellRect(CellPos cell) const {
  const int64_t left = columns_.Left(cell.col) - scrollX_;
  const int64_t top = rows_.RowTop(cell.row);
  return RECT{Near(left), Near(top), Near(left + columns_.Span(cell.col)), Near(top + rows_.rowHeight)};
}

// --- Scrolling -------------------------------------------------------------------------------------

int Grid::Scale(int pixels) const { return ScaleTo(pixels, dpi_); }

// An empty rectangle with no window, so the sizes built on it come out as zero.
RECT Grid::Client() const {
  RECT r{};
  if (hwnd_ != nullptr) GetClientRect(hwnd_, &r);
  return r;
}

int Grid::FullRows() const { return rows_.FullRows(Client().bottom); }

// E.g. columns totalling 1500 in a 600-wide client: 900; never negative.
int64_t Grid::MaxScrollX() const { return std::max<int64_t>(0, columns_.Total() - Client().right); }

void Grid::UpdateScrollBars() {
  if (hwnd_ == nullptr) return;
  // A bar that comes or goes changes the room for the other: settle in a few passes.
  for (int pass = 0; pass < 3; ++pass) {
    const RECT before = Client();
    // Bar positions count from 0 for row 1; a top the program set past the last full page still
    // lies inside the range.
    const int lastTop = std::max(rows_.MaxTopByHand(before.bottom), rows_.top);
    SetBar(SB_VERT, ScrollScale(lastTop - 1, FullRows()).Settings(rows_.top - 1), vBar_);
    scrollX_ = std::clamp<int64_t>(scrollX_, 0, MaxScrollX());
    // The page is at least 1, even in a window with no width.
    SetBar(SB_HORZ, ScrollScale(MaxScrollX(), std::max<LONG>(Client().right, 1)).Settings(scrollX_), hBar_);
    const RECT after = Client();
    if (EqualRect(&before, &after) != 0) break;
  }
}

void Grid::SetBar(int bar, const ScrollBarSettings& settings, std::optional<ScrollBarSettings>& last) {
  // Unchanged settings skip SetScrollInfo and the redraw it causes.
  if (last == settings) return;
  // A move alone sets the position alone.
  const bool moveOnly = last && last->max == settings.max && last->page == settings.page;
  SCROLLINFO info{sizeof info,
                  moveOnly ? UINT{SIF_POS} : UINT{SIF_RANGE | SIF_PAGE | SIF_POS},
                  0,
                  settings.max,
                  static_cast<UINT>(settings.page),
                  settings.pos,
                  0};
  SetScrollInfo(hwnd_, bar, &info, TRUE);
  last = settings;
}

// Both values are clamped first; the editor closes only if the view actually moves.
void Grid::ScrollTo(int top, int64_t scrollX) {
  // By hand the last page stays full, unless the program put a later row on top already.
  top = std::clamp(top, 1, std::max(rows_.MaxTopByHand(Client().bottom), rows_.top));
  scrollX = std::clamp<int64_t>(scrollX, 0, MaxScrollX());
  if (top == rows_.top && scrollX == scrollX_) return;
  if (editor_.IsOpen()) CloseEditor(true);
  rows_.top = top;
  scrollX_ = scrollX;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Grid::ScrollToShow(CellPos cell) {
  // A header cell (row 0) leaves the rows where they are.
  const int top = cell.row >= 1 ? TopToShow(cell.row, rows_.top, FullRows()) : rows_.top;
  const int64_t left = columns_.Left(cell.col);
  const int64_t right = columns_.Right(cell.col);
  const int64_t width = Client().right;
  int64_t x = scrollX_;
  // Scrolls as little as shows the column, its left edge first: columns 100–250 in a 200-wide view
  // from 0 give x = min(100, 50) = 50; columns 1000–1300 give min(1000, 1100) = 1000.
  if (left < x) {
    x = left;
  } else if (right > x + width) {
    x = std::min(left, right - width);
  }
  ScrollTo(top, x);
}

// Unlike SetCurrentCell, a change of column alone is reported too.
void Grid::MoveCurrent(CellPos cell, bool extend) {
  cell.col = std::clamp(cell.col, 0, columns_.Count() - 1);
  cell.row = std::clamp(cell.row, 1, rows_.rowCount - 1);
  if (editor_.IsOpen()) CloseEditor(true);
  const bool changed = !(cell == current_);
  InvalidateSelection();
  current_ = cell;
  if (!extend) anchor_ = cell;
  InvalidateSelection();
  ScrollToShow(cell);
  if (changed) events_.CurrentCellChanged(current_);
}

void Grid::InvalidateRow(int row) {
  if (hwnd_ == nullptr) return;
  const RECT client = Client();
  RECT r{0, Near(rows_.RowTop(row)), client.right, Near(rows_.RowTop(row) + rows_.rowHeight)};
  InvalidateRect(hwnd_, &r, FALSE);
}

void Grid::InvalidateSelection() {
  if (hwnd_ == nullptr) return;
  const CellRange range = Selection();
  const RECT client = Client();
  // Rows above the view give negative tops, clamped to 0; a selection wholly out of view gives an
  // empty rectangle, which is skipped.
  RECT r{0, Near(std::max<int64_t>(rows_.RowTop(range.top), 0)), client.right,
         Near(std::min<int64_t>(rows_.RowTop(range.bottom) + rows_.rowHeight, client.bottom))};
  if (r.top < r.bottom) InvalidateRect(hwnd_, &r, FALSE);
}

void Grid::OpenEditor(std::optional<wchar_t> typed) {
  if (editor_.IsOpen()) return;
  // Scrolled into view first, so CellRect below is measured where the editor goes.
  ScrollToShow(current_);
  const RECT client = Client();
  RECT cell = CellRect(current_);
  // Inside the grid lines, and never wider than the window: a column may be millions of pixels wide.
  RECT rect{std::max(cell.left, -1L), cell.top, std::min(cell.right - 1, client.right), cell.bottom - 1};
  editor_.Open(current_, rect, table_.Cell(current_.col, current_.row), Font());
  // The typed character goes in place of the cell's text.
  if (typed) editor_.Type(*typed);
}

void Grid::CloseEditor(bool commit) { editor_.Close(commit); }

void Grid::HandOver(CellPos cell, const Text& text) {
  events_.CellTextSet(cell, text);
  // The row's colour follows its identifier.
  InvalidateRow(cell.row);
}

void Grid::EditorKeyClose(bool commit) { CloseEditor(commit); }

// The key is committed, then handled as the grid's own, so an arrow in the editor moves the
// current cell.
void Grid::EditorMoveKey(UINT key) {
  CloseEditor(true);
  OnKeyDown(key);
}

void Grid::OnVScroll(WORD code) {
  const int page = FullRows();
  int top = rows_.top;
  switch (code) {
    case SB_LINEUP:
      --top;
      break;
    case SB_LINEDOWN:
      ++top;
      break;
    case SB_PAGEUP:
      top -= page;
      break;
    case SB_PAGEDOWN:
      top += page;
      break;
    case SB_TOP:
      top = 1;
      break;
    case SB_BOTTOM:
      // Past the end; ScrollTo clamps it to the last full page.
      top = rows_.rowCount;
      break;
    case SB_THUMBPOSITION: {
      // The view follows the thumb when it is let go, as the designed grid had no thumb tracking.
      // The message's position has 16 bits; the tracking position has 32.
      SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd_, SB_VERT, &si);
      const int lastTop = std::max(rows_.MaxTopByHand(Client().bottom), rows_.top);
      // The same range as UpdateScrollBars gives the bar, mapped back; +1 turns the bar's 0 into
      // row 1.
      top = static_cast<int>(ScrollScale(lastTop - 1, page).PositionFromBar(si.nTrackPos)) + 1;
      break;
    }
    default:
      return;
  }
  ScrollTo(top, scrollX_);
}

void Grid::OnHScroll(WORD code) {
  // At least 1, as in the bar's page.
  const int64_t width = std::max<LONG>(Client().right, 1);
  int64_t x = scrollX_;
  switch (code) {
    case SB_LINELEFT:
      x -= Scale(kLineStep);
      break;
    case SB_LINERIGHT:
      x += Scale(kLineStep);
      break;
    case SB_PAGELEFT:
      x -= width;
      break;
    case SB_PAGERIGHT:
      x += width;
      break;
    case SB_LEFT:
      x = 0;
      break;
    case SB_RIGHT:
      x = MaxScrollX();
      break;
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd_, SB_HORZ, &si);
      // Mapped back through the same scale as the horizontal bar's settings.
      x = ScrollScale(MaxScrollX(), width).PositionFromBar(si.nTrackPos);
      break;
    }
    default:
      return;
  }
  ScrollTo(rows_.top, x);
}

void Grid::OnWheel(int delta, bool sideways) {
  int& rest = sideways ? sideWheelRest_ : wheelRest_;
  // Partial deltas add up per direction: a touchpad's 40 three times makes one notch of 120;
  // division truncates toward zero, so -50 stays as rest.
  rest += delta;
  const int notches = rest / WHEEL_DELTA;
  rest -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A page a notch under WHEEL_PAGESCROLL, else the system's lines, capped at 100.
  const int step = lines == WHEEL_PAGESCROLL ? FullRows() : static_cast<int>(std::min<UINT>(lines, 100));
  if (sideways) {
    // Lines times a scaled step, e.g. 3 lines at 96 dpi move 48 pixels a notch; a positive delta
    // moves left or up.
    ScrollTo(rows_.top, scrollX_ - int64_t{notches} * step * Scale(kLineStep));
  } else {
    ScrollTo(rows_.top - notches * step, scrollX_);
  }
}

}  // namespace rpo::winapp
