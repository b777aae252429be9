// Loading and saving record files of 10k, 100k and 1M records.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_data.h"
#include "platform/platform.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/table_writer.h"

namespace rpo::bench {
namespace {

void SetBytes(benchmark::State& state, const std::string& path) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// The floor for loading: read the file in chunks of the reader's size and decode it to UTF-16 in
// one buffer, with nothing else.
void BM_ReadDecode(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  std::string chunk(ReadOptions{}.chunkBytes, '\0');
  for (auto _ : state) {
    const auto reader = platform->OpenForReading(FromUtf8(path));
    Text text;
    text.reserve(static_cast<size_t>(reader->Size()));
    AdviseLargeBuffer(text.data(), text.capacity() * sizeof(char16_t));
    for (size_t n; (n = reader->Read(chunk.data(), chunk.size())) != 0;) {
      platform->DecodeAnsi(std::string_view(chunk.data(), n), text);
    }
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state, path);
}

// Read, decode, cut into lines, fill the table.
void BM_Load(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  for (auto _ : state) {
    RecordTable table;
    table.Fill(ReadRecordFile(*platform, FromUtf8(path)));
    benchmark::DoNotOptimize(table.RowCount());
  }
  SetBytes(state, path);
}

// Join, encode and write the whole table.
void BM_Save(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  RecordTable table;
  table.Fill(ReadRecordFile(*platform, FromUtf8(path)));
  const Text out = FromUtf8(path + ".saved");
  for (auto _ : state) {
    WriteTable(*platform, table, out);
  }
  SetBytes(state, path);
  std::filesystem::remove(path + ".saved");
}

BENCHMARK(BM_ReadDecode)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rpo::bench
