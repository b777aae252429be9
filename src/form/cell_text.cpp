#include "form/cell_text.h"

#include <algorithm>

namespace rpo {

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

}  // namespace rpo
