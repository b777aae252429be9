#include "winapp/cell_text.h"

#include "table/display_text.h"

namespace rpo::winapp {

TextView DisplayText(TextView cell, Text& scratch) {
  if (cell.size() <= kShownUnits) return cell;
  scratch = rpo::DisplayText(cell);
  return scratch;
}

}  // namespace rpo::winapp
