#pragma once

#include "form/form_layout.h"
#include "platform/text.h"
#include "platform/user_side.h"

namespace rpo {

// Where the window goes, in screen pixels, frame included.
struct WindowPlacement {
  int width = 0;       // the window's outer width
  int tableWidth = 0;  // the table's width
  int left = 0;
  int top = 0;
};

// The thickness of the frame that the system puts around the window's client area.
struct WindowFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// What the form needs of a window: the user side (boxes, panels, the save button, waits) and the
// window's own controls. A front (Qt or Win32) implements it, builds its window from the design in
// form_layout.h (included here), draws, and forwards its events to TMainForm; it decides nothing
// itself. Rows are the table's rows: 0 is the header, records from 1.
class FormView : public virtual UserSide {
 public:
  virtual void SetCaption(const Text& caption) = 0;

  // The table was filled: show its columns with their widths and its rows; the current cell is
  // row 1, column 0.
  virtual void ShowTable() = 0;
  // The records changed places (a sort): repaint every cell, keeping the current cell, the selection
  // and the scroll position by their numbers.
  virtual void RefreshCells() = 0;
  // One row's cells changed (an edit): repaint them, never touching an open editor.
  virtual void RefreshRow(int row) = 0;

  // The current row, 0 when there is none.
  virtual int Row() const = 0;
  // Moves the current cell to `row` in the same column and shrinks the selection to it.
  virtual void SetRow(int row) = 0;
  // Scrolls so that `row` is the first row under the header.
  virtual void SetTopRow(int row) = 0;
  // Hands an open cell editor's text to its cell and closes it.
  virtual void FinishEditing() = 0;

  // The clipboard's text; throws Exception "Cannot open clipboard: <reason>" when it cannot be had.
  virtual void SetClipboardText(const Text& text) = 0;
  // The hourglass over the table while it is busy.
  virtual void SetBusyCursor(bool busy) = 0;
  // Lets the window paint what is waiting (a status text) before a long step holds the thread.
  virtual void ProcessMessages() = 0;
  // A timer that calls TMainForm::PackingTimer while it runs.
  virtual void SetPackingTimer(bool running) = 0;

  // The primary screen, and the frame the system gives the window (zero where it has none).
  virtual ScreenSize Screen() const = 0;
  virtual WindowFrame Frame() = 0;
  // Outer size and position, frame included; the table gets `tableWidth` and keeps its distance to the
  // window's right edge from then on.
  virtual void PlaceWindow(const WindowPlacement& placement) = 0;
};

}  // namespace rpo
