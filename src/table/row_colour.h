#pragma once

#include <optional>

#include "platform/text.h"

namespace rpo {

// The colours a record cell can take: the two record colours of the window and four system colours.
enum class CellColour { ColorR, ColorEC, Window, WindowText, Highlight, HighlightText };

struct CellColours {
  CellColour fill;
  CellColour text;
};

// How the table paints a cell of `row`, given the text of column 2 of that row and whether
// the cell is selected. Records whose identifier begins with Latin capital R, or with E or C, take a
// record colour whether selected or not; other records look like ordinary table cells. The header row
// (nullopt) keeps the table's own look.
std::optional<CellColours> CellColoursFor(int row, TextView column2, bool selected);

}  // namespace rpo
