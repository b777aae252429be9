/*
 * Picks a cell's fill and text colours from the first unit of column 2's text: record colours for
 * R, E or C whether selected or not, and otherwise highlight or window colours.
 */
#include "table/row_colour.h"

namespace rpo {

std::optional<CellColours> CellColoursFor(int row, TextView column2, bool selected) {
  if (row <= 0) return std::nullopt;
  const char16_t key = column2.empty() ? u'\0' : column2.front();
  if (key == u'R') return CellColours{CellColour::ColorR, CellColour::WindowText};
  if (key == u'E' || key == u'C') return CellColours{CellColour::ColorEC, CellColour::WindowText};
  if (selected) return CellColours{CellColour::Highlight, CellColour::HighlightText};
  return CellColours{CellColour::Window, CellColour::WindowText};
}

}  // namespace rpo
