#include "table/search.h"

namespace rpo {

// Runs on every keystroke over up to millions of rows: two buffers for the whole scan, and only as
// many units of each identifier are lowered as the search text has.
int FindRecord(const RecordTable& table, TextView search, Platform& platform) {
  if (search.empty()) return 0;
  const size_t length = search.size();
  Text wanted(length, u'\0');
  platform.Lower(search, wanted.data());
  Text lowered(length, u'\0');
  const TextView loweredView(lowered);
  const int rows = table.RowCount();
  for (int r = 1; r < rows; ++r) {
    const TextView cell = table.Cell(2, r);
    if (cell.size() < length) continue;
    platform.Lower(cell.substr(0, length), lowered.data());
    if (loweredView == wanted) return r;
  }
  return 0;
}

Text CurrentRowText(int row) { return u"Тек. строка: " + Decimal(static_cast<long long>(row) + 1); }

}  // namespace rpo
