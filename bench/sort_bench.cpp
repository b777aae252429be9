// Sorting on the identifier column and one search keystroke, on 10k, 100k and 1M records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_data.h"
#include "platform/platform.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/search.h"
#include "table/sort.h"

namespace rpo::bench {
namespace {

constexpr int kDateColumn = 1;
constexpr int kIdentifierColumn = 2;

RecordTable LoadTable(int records, Platform& platform) {
  RecordTable table;
  table.Fill(ReadRecordFile(platform, FromUtf8(RecordFile(records))));
  return table;
}

std::vector<uint32_t> RecordOrder(const RecordTable& table) {
  std::vector<uint32_t> order;
  for (int r = 1; r < table.RowCount(); ++r) order.push_back(table.RecordAt(r));
  return order;
}

void BM_Sort(benchmark::State& state) {
  const auto platform = CreateSystemPlatform();
  RecordTable table = LoadTable(static_cast<int>(state.range(0)), *platform);
  const std::vector<uint32_t> fileOrder = RecordOrder(table);
  for (auto _ : state) {
    state.PauseTiming();
    table.SetRecordsInOrder(1, fileOrder);
    state.ResumeTiming();
    SortByColumn(table, kIdentifierColumn);
    benchmark::DoNotOptimize(table.RecordAt(1));
  }
}

// The floor: gather the same keys as text and sort them with std::sort.
void BM_SortReference(benchmark::State& state) {
  const auto platform = CreateSystemPlatform();
  const RecordTable table = LoadTable(static_cast<int>(state.range(0)), *platform);
  struct Keyed {
    TextView key;
    uint32_t row;
  };
  std::vector<Text> keys(static_cast<size_t>(table.RowCount() - 1));
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = table.Cell(kIdentifierColumn, static_cast<int>(i) + 1);
  for (auto _ : state) {
    std::vector<Keyed> keyed(keys.size());
    for (size_t i = 0; i < keyed.size(); ++i) keyed[i] = {keys[i], static_cast<uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    benchmark::DoNotOptimize(keyed.data());
  }
}

// One keystroke that matches no identifier: the whole column is scanned. The first search of a table
// also makes its memo; that one is BM_SearchFirst.
void BM_SearchMiss(benchmark::State& state) {
  const auto platform = CreateSystemPlatform();
  const RecordTable table = LoadTable(static_cast<int>(state.range(0)), *platform);
  FindRecord(table, u"Ю", *platform);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindRecord(table, u"ЮЯ", *platform));
  }
}

// The same keystroke on a sorted table: the rows' records are no longer in the file's order.
void BM_SearchMissSorted(benchmark::State& state) {
  const auto platform = CreateSystemPlatform();
  RecordTable table = LoadTable(static_cast<int>(state.range(0)), *platform);
  SortByColumn(table, kDateColumn);
  FindRecord(table, u"Ю", *platform);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindRecord(table, u"ЮЯ", *platform));
  }
}

// The first keystroke on a freshly filled table, which makes the memo of identifiers.
void BM_SearchFirst(benchmark::State& state) {
  const auto platform = CreateSystemPlatform();
  const RecordTable loaded = LoadTable(static_cast<int>(state.range(0)), *platform);
  for (auto _ : state) {
    state.PauseTiming();
    RecordTable table = loaded;
    table.SetSearchMemo(nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(FindRecord(table, u"ЮЯ", *platform));
  }
}

BENCHMARK(BM_Sort)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortReference)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMiss)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMissSorted)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirst)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rpo::bench
