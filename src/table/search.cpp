#include "table/search.h"

#include <algorithm>
#include <vector>

namespace rpo {

namespace {

constexpr size_t kUnits = 0x10000;

}  // namespace

// Runs on every keystroke over up to millions of rows. The lowering maps each code unit by itself,
// so it is asked once for all 65536 units and the scan then looks units up in that table: no call
// and no allocation per row, and a row is given up at its first differing unit.
int FindRecord(const RecordTable& table, TextView search, Platform& platform) {
  if (search.empty()) return 0;
  std::vector<char16_t> lower(kUnits);
  {
    std::vector<char16_t> units(kUnits);
    for (size_t u = 0; u < kUnits; ++u) units[u] = static_cast<char16_t>(u);
    platform.Lower(TextView(units.data(), units.size()), lower.data());
  }
  Text wanted(search);
  for (char16_t& unit : wanted) unit = lower[unit];

  // The identifiers lie far apart in memory: each row's text is fetched a number of rows ahead, so
  // that the reads of many rows overlap instead of waiting one after another.
  constexpr int kAhead = 16;
  TextView ahead[kAhead];
  const int rows = table.RowCount();
  for (int r = 1; r < rows && r <= kAhead; ++r) {
    ahead[r % kAhead] = table.Cell(2, r);
    __builtin_prefetch(ahead[r % kAhead].data());
  }
  const size_t length = wanted.size();
  for (int r = 1; r < rows; ++r) {
    const TextView cell = ahead[r % kAhead];
    if (r + kAhead < rows) {
      ahead[r % kAhead] = table.Cell(2, r + kAhead);
      __builtin_prefetch(ahead[r % kAhead].data());
    }
    if (cell.size() < length) continue;
    size_t k = 0;
    while (k < length && lower[cell[k]] == wanted[k]) ++k;
    if (k == length) return r;
  }
  return 0;
}

Text CurrentRowText(int row) { return u"Тек. строка: " + Decimal(static_cast<long long>(row) + 1); }

}  // namespace rpo
