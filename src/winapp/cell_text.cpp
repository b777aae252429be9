/*
 * Gives the grid a cell's drawn part: a short cell's own view, or a cut text held in the caller's
 * scratch.
 */
#include "winapp/cell_text.h"

#include "table/display_text.h"
#include "table/record_table.h"

namespace rpo::winapp {

TextView DisplayText(TextView cell, Text& scratch) {
  if (cell.size() <= kShownUnits) return cell;
  scratch = rpo::DisplayText(cell);
  return scratch;
}

TextView DisplayText(const RecordTable& table, int col, int row, Text& scratch) {
  scratch = rpo::DisplayText(table, col, row);
  return scratch;
}

}  // namespace rpo::winapp
