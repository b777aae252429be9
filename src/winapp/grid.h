#pragma once

#include <cstdint>
#include <optional>

#include "form/startup.h"
#include "platform/text.h"
#include "winapp/cell_editor.h"
#include "winapp/gdi.h"
#include "winapp/grid_events.h"
#include "winapp/grid_layout.h"
#include "winapp/scroll_scale.h"
#include "winapp/win.h"
#include "winapp/window_proc.h"

namespace rpo {
class RecordTable;
}

namespace rpo::winapp {

// The record table's window: a window class of its own that reads the table directly and paints only
// the visible cells, so that a table of millions of rows costs no more than a small one. Row 0 is the
// fixed header row. It moves the current cell and the selection, sizes columns, scrolls, and edits a
// cell in place; what it does for the program it reports through GridEvents.
class Grid final : private CellEditor::Host, private WindowHandler {
 public:
  // A child window of `parent`, hidden until shown; it reads `table` for as long as it lives.
  Grid(HWND parent, int id, const RecordTable& table, GridEvents& events);
  ~Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  HWND Window() const { return hwnd_; }

  // --- What the program tells it -----------------------------------------------------------------
  // The table's cells, rows or columns changed (a sort, a fill): everything is painted again.
  void TableChanged();
  // One row's cells changed (an edit stored by the program): paints them again, an open editor left
  // as it is.
  void RefreshRow(int row) { InvalidateRow(row); }
  // Makes a cell current, the selection shrunk to it, and shows it; reports only a change of row.
  void SetCurrentCell(CellPos cell);
  // Scrolls so that `row` is the first row under the header, one of the last rows too.
  void ScrollRowToTop(int row);
  // Takes the table's column widths (after the fill).
  void SetColumnWidths();
  void SetRecordColours(COLORREF colorR, COLORREF colorEC);
  void SetBusy(bool busy);
  // Commits an open editor.
  void FinishEditing();
  // Pixels per inch of the monitor the window is on: the designed 96-dpi sizes are scaled to it.
  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }

  // --- What it shows -------------------------------------------------------------------------------
  CellPos CurrentCell() const { return current_; }
  CellRange Selection() const { return CellRange::Between(anchor_, current_); }
  int TopRow() const { return rows_.top; }
  int64_t ScrollX() const { return scrollX_; }
  int64_t ColumnSpan(int col) const { return col >= 0 && col < columns_.Count() ? columns_.Span(col) : 0; }
  int RowHeight() const { return rows_.rowHeight; }
  bool Editing() const { return editor_.IsOpen(); }
  HWND EditorWindow() const { return editor_.Window(); }
  // The client rectangle of a cell as it is placed now (rows above the top give negative y).
  RECT CellRect(CellPos cell) const;

  struct PaintStats {
    double milliseconds = 0;  // inside WM_PAINT, from the first cell to the copy on the screen
    int rows = 0;
    int cells = 0;
  };
  PaintStats LastPaint() const { return lastPaint_; }

 private:
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // CellEditor::Host
  void HandOver(CellPos cell, const Text& text) override;
  void EditorKeyClose(bool commit) override;
  void EditorMoveKey(UINT key) override;
  HWND GridWindow() const override { return hwnd_; }

  // grid.cpp: state and scrolling
  int Scale(int pixels) const;
  RECT Client() const;
  int FullRows() const;
  int64_t MaxScrollX() const;
  void UpdateScrollBars();
  void SetBar(int bar, const ScrollBarSettings& settings, std::optional<ScrollBarSettings>& last);
  void ScrollTo(int top, int64_t scrollX);
  void ScrollToShow(CellPos cell);
  // The user's move: `extend` keeps the selection's anchor; reported when the cell changes.
  void MoveCurrent(CellPos cell, bool extend);
  void InvalidateRow(int row);
  void InvalidateSelection();
  void OpenEditor(std::optional<wchar_t> typed);
  void CloseEditor(bool commit);
  void OnVScroll(WORD code);
  void OnHScroll(WORD code);
  void OnWheel(int delta, bool sideways);

  // grid_input.cpp: mouse and keys
  void OnKeyDown(WPARAM key);
  void OnChar(wchar_t ch);
  void OnLeftDown(int x, int y, bool shift, bool doubleClick);
  void OnMouseMove(int x, int y);
  void OnLeftUp(int x, int y);
  void OnCaptureLost();
  void OnRightDown();
  void OnContextMenu(LPARAM screenPoint);
  bool OnSetCursor();

  // grid_paint.cpp
  void Paint();
  void PaintHeader(HDC dc, const RECT& area);
  void PaintRows(HDC dc, const RECT& area, int& paintedRows, int& paintedCells);
  void EnsureBackBuffer(HDC dc, int width, int height);
  void ReleaseBackBuffer();
  // The font set with WM_SETFONT, or the form's font of our own.
  HFONT Font();

  HWND hwnd_ = nullptr;
  const RecordTable& table_;
  GridEvents& events_;
  CellEditor editor_;

  int dpi_ = 96;
  HFONT font_ = nullptr;  // the parent's
  OwnedFont ownFont_;
  // Until the program sets the state's colours, the designed ones.
  COLORREF colorR_ = kColorR;
  COLORREF colorEC_ = kColorEC;
  bool busy_ = false;

  // What the scroll bars were last set to: setting a bar redraws it, which is dear under Wine.
  std::optional<ScrollBarSettings> vBar_;
  std::optional<ScrollBarSettings> hBar_;
  ColumnLayout columns_;
  RowLayout rows_;
  int64_t scrollX_ = 0;
  CellPos current_{0, 1};
  CellPos anchor_{0, 1};
  int wheelRest_ = 0;
  int sideWheelRest_ = 0;

  // A press of the left button and what it started.
  enum class Drag { None, Select, Header, Size };
  Drag drag_ = Drag::None;
  int pressedHeader_ = -1;
  bool pressedHeaderInside_ = false;
  int sizedColumn_ = -1;
  int sizeStartX_ = 0;
  int64_t sizeStartSpan_ = 0;
  bool pressedOnCurrent_ = false;

  // The back buffer: a DIB section, so that GDI draws in process, under Wine too. Declared so that the
  // bitmap is put out of the device context before either goes.
  OwnedBitmap backBitmap_;
  MemoryDc backDc_;
  SelectedObject backSelection_;
  int backWidth_ = 0;
  int backHeight_ = 0;
  PaintStats lastPaint_;
  Text displayScratch_;
};

}  // namespace rpo::winapp
