// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.
#include "table/reference/search.h"

#include <algorithm>
#include <vector>

namespace rpo::reference {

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

  // The identifiers lie far apart in memory. The rows are taken in blocks: first the cells of a
  // whole block are located (the table's own arrays, read in order), then their texts are compared
  // while the texts of the rows a little further on are already being fetched.
  constexpr int kBlock = 2048;
  constexpr int kAhead = 32;
  TextView cells[kBlock];
  const size_t length = wanted.size();
  const int rows = table.RowCount();
  for (int first = 1; first < rows; first += kBlock) {
    const int count = std::min(kBlock, rows - first);
    for (int i = 0; i < count; ++i) cells[i] = table.Cell(2, first + i);
    for (int i = 0; i < count && i < kAhead; ++i) __builtin_prefetch(cells[i].data());
    for (int i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(cells[i + kAhead].data());
      const TextView cell = cells[i];
      if (cell.size() < length) continue;
      size_t k = 0;
      while (k < length && lower[cell[k]] == wanted[k]) ++k;
      if (k == length) return first + i;
    }
  }
  return 0;
}

}  // namespace rpo::reference
