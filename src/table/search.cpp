#include "table/search.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace rpo {

namespace {

constexpr size_t kUnits = 0x10000;
constexpr size_t kHeadUnits = 4;
// From this many records on, the memo is made on two threads.
constexpr size_t kTwoThreadsFrom = 100'000;

uint64_t Pack(const char16_t* units, size_t count) {
  uint64_t head = 0;
  for (size_t k = 0; k < kHeadUnits; ++k) head = (head << 16) | (k < count ? units[k] : 0u);
  return head;
}

// The lowering of the units a record's head may hold: a code page's 256, or every unit.
std::vector<char16_t> LoweringFor(const RecordData& data, Platform& platform) {
  Text units;
  if (data.encoding == CellEncoding::Ansi) {
    units.assign(data.ansi.begin(), data.ansi.end());
  } else {
    units.resize(kUnits);
    for (size_t u = 0; u < kUnits; ++u) units[u] = static_cast<char16_t>(u);
  }
  std::vector<char16_t> lower(units.size());
  platform.Lower(units, lower.data());
  return lower;
}

void MakeHeads(const RecordData& data, const std::vector<char16_t>& lower, LargeArray<uint64_t>& heads, size_t first,
               size_t last) {
  Text scratch;
  for (size_t record = first; record < last; ++record) {
    const CellBytes cell = FieldBytes(data, data.lines[record], 2);
    char16_t units[kHeadUnits + 1];
    size_t count = 0;
    if (data.encoding == CellEncoding::Ansi) {
      // The lowering is by byte.
      count = std::min<size_t>(cell.size, kHeadUnits);
      const auto* bytes = reinterpret_cast<const unsigned char*>(cell.data);
      for (size_t k = 0; k < count; ++k) units[k] = lower[bytes[k]];
    } else {
      scratch.clear();
      AppendText(data, cell, scratch, kHeadUnits);
      count = std::min(scratch.size(), kHeadUnits);
      for (size_t k = 0; k < count; ++k) units[k] = lower[scratch[k]];
    }
    heads[record] = Pack(units, count);
  }
}

std::shared_ptr<const SearchMemo> MakeMemo(const RecordTable& table, Platform& platform) {
  auto memo = std::make_shared<SearchMemo>();
  memo->platform = &platform;
  const RecordData& data = table.data();
  const std::vector<char16_t> lower = LoweringFor(data, platform);
  const size_t records = data.lines.size();
  memo->heads.resize_for_overwrite(records);
  if (records >= kTwoThreadsFrom) {
    const size_t half = records / 2;
    std::thread second([&] { MakeHeads(data, lower, memo->heads, half, records); });
    MakeHeads(data, lower, memo->heads, 0, half);
    second.join();
  } else {
    MakeHeads(data, lower, memo->heads, 0, records);
  }
  return memo;
}

}  // namespace

// Runs on every keystroke over up to millions of rows: the identifiers' lowered heads are made once
// (for a code-page file by a 256-entry lowering of its bytes), and a keystroke compares one number a
// row; only a row whose head agrees (with a search text longer than the head), or whose identifier
// was edited, looks at its text.
int FindRecord(const RecordTable& table, TextView search, Platform& platform) {
  if (search.empty()) return 0;
  if (table.searchMemo() == nullptr || table.searchMemo()->platform != &platform) {
    table.SetSearchMemo(MakeMemo(table, platform));
  }
  const SearchMemo& memo = *table.searchMemo();
  Text wanted(search.size(), u'\0');
  platform.Lower(search, wanted.data());

  // A row's text is looked at only where its head agrees with a longer search text, or where it was
  // edited: lowered there and then.
  Text lowered;
  auto matches = [&](const Text& cell) {
    if (cell.size() < wanted.size()) return false;
    lowered.resize(wanted.size());
    platform.Lower(TextView(cell).substr(0, wanted.size()), lowered.data());
    return lowered == wanted;
  };
  // A NUL never stands in an identifier as read, and would match the heads' padding.
  const bool headsMayMatch = wanted.find(u'\0') == Text::npos;
  const size_t headLength = std::min(wanted.size(), kHeadUnits);
  const uint64_t mask = ~uint64_t{0} << (16 * (kHeadUnits - headLength));
  const uint64_t key = Pack(wanted.data(), headLength);

  const uint64_t* heads = memo.heads.data();
  const size_t records = memo.heads.size();
  const bool anyEdits = table.AnyEdits();
  const int rows = table.RowCount();
  // After a sort the rows' records, and so their heads, lie anywhere: fetched ahead.
  constexpr int kAhead = 48;
  for (int r = 1; r < rows; ++r) {
    if (r + kAhead < rows) {
      const uint32_t ahead = table.RecordFor(2, r + kAhead);
      if (ahead < records) __builtin_prefetch(heads + ahead);
    }
    const uint32_t record = table.RecordFor(2, r);
    if (anyEdits && table.HasEdits(record)) {
      if (matches(table.CellStart(2, r, wanted.size()))) return r;
      continue;
    }
    if (record >= records || !headsMayMatch || (heads[record] & mask) != key) continue;
    if (wanted.size() <= kHeadUnits || matches(table.CellStart(2, r, wanted.size()))) return r;
  }
  return 0;
}

}  // namespace rpo
