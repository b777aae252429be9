#include "winapp/cell_text.h"

#include <algorithm>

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
  if (cell.size() <= kDisplayLimit) return cell;
  size_t cut = kDisplayLimit;
  const char16_t last = cell[cut - 1];
  if (last >= 0xD800 && last <= 0xDBFF) --cut;  // a high surrogate whose pair lies beyond the cut
  scratch.assign(cell.substr(0, cut));
  scratch.push_back(u'\u2026');
  return scratch;
}

}  // namespace rpo::winapp
