#include "winapp/cell_text.h"

#include <algorithm>

#include "table/display_text.h"
#include "table/record_table.h"

namespace rpo::winapp {

size_t RemoveForbidden(Text& text, size_t* caret) {
  size_t kept = 0;
  size_t removedBeforeCaret = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsForbiddenInCell(text[i])) {
      if (caret != nullptr && i < *caret) ++removedBeforeCaret;
      continue;
    }
    text[kept++] = text[i];
  }
  const size_t removed = text.size() - kept;
  text.resize(kept);
  if (caret != nullptr) *caret = std::min(*caret - std::min(*caret, removedBeforeCaret), kept);
  return removed;
}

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
