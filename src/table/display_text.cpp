#include "table/display_text.h"

#include "table/record_table.h"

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

Text DisplayText(const RecordTable& table, int col, int row) {
  // One unit more than is shown tells a cell that is cut.
  return DisplayText(table.CellStart(col, row, kShownUnits + 1));
}

}  // namespace rpo
