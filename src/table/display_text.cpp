#include "table/display_text.h"

namespace rpo {

Text DisplayText(TextView cell) {
  if (cell.size() <= kShownUnits) return Text(cell);
  size_t shown = kShownUnits;
  const char16_t last = cell[shown - 1];
  if (last >= 0xD800 && last <= 0xDBFF) --shown;  // a high surrogate: its pair goes with it
  Text text(cell.substr(0, shown));
  text += u'…';
  return text;
}

}  // namespace rpo
