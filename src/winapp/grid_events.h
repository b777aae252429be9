#pragma once

#include <optional>

#include "platform/text.h"
#include "winapp/grid_layout.h"

namespace rpo::winapp {

// What the grid reports to its owner. The grid never writes the table: the owner stores an edited
// cell's text when it is handed over.
class GridEvents {
 public:
  virtual ~GridEvents() = default;

  // The left button released on the header cell it was pressed on (not after sizing a column).
  virtual void HeaderClicked(int col) = 0;
  // The user made another cell current; the program's setting reports only a change of row.
  virtual void CurrentCellChanged(CellPos cell) = 0;
  // The editor hands its text to a cell: after every change of its text, and once more as it closes,
  // whether changed or not (after Escape, the text from before the editor opened).
  virtual void CellTextSet(CellPos cell, const Text& text) = 0;
  // A right-click: the cell under the pointer, header cells included; nullopt when it is on no cell
  // (or the context menu key was pressed). The current cell stays.
  virtual void ContextCell(std::optional<CellPos> cell) = 0;
  // Ctrl+C on the grid itself (not in its editor): the current cell.
  virtual void CopyKey(CellPos cell) = 0;
};

}  // namespace rpo::winapp
