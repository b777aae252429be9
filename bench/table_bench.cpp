// Opening, loading and saving record files of 10k, 100k and 1M records (10M on request).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_data.h"
#include "platform/large_memory.h"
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

// The floor of the earlier table: read the file in chunks of the reader's size and decode it to UTF-16
// in one buffer, with nothing else.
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

// The floor of the table: the file's bytes read into one buffer of large memory, with nothing else.
void BM_ReadBytes(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  for (auto _ : state) {
    const auto reader = platform->OpenForReading(FromUtf8(path));
    LargeArray<char> bytes;
    bytes.resize_for_overwrite(static_cast<size_t>(reader->Size()));
    size_t filled = 0;
    for (size_t n;
         filled < bytes.size() &&
         (n = reader->Read(bytes.data() + filled, std::min(bytes.size() - filled, ReadOptions{}.chunkBytes))) != 0;) {
      filled += n;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  SetBytes(state, path);
}

// Read, cut into lines, fill the table.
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

// The whole open of a plain file as the program does it: the working copy made with the system's
// copy, read, cut and filled; the copy removed after each round, untimed. Counters: the peak of
// resident memory above what the process held before, in MiB and against the file's size.
void BM_Open(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const std::filesystem::path copy = path + ".work";
  const auto platform = CreateSystemPlatform();
  const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
  double peak = 0;
  for (auto _ : state) {
    const uint64_t before = ResidentMemory();
    ResetPeakMemory();
    {
      if (!platform->CopyFile(FromUtf8(path), FromUtf8(copy.string()))) state.SkipWithError("the copy failed");
      RecordTable table;
      table.Fill(ReadRecordFile(*platform, FromUtf8(copy.string())));
      benchmark::DoNotOptimize(table.RowCount());
      peak = std::max(peak, static_cast<double>(PeakMemory() - std::min(before, PeakMemory())));
      state.PauseTiming();
    }
    std::filesystem::remove(copy);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peak / (1 << 20);
  state.counters["peak_per_file"] = peak / fileBytes;
  SetBytes(state, path);
}

// The system's copy alone: what the working copy costs.
void BM_Copy(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const std::filesystem::path copy = path + ".copy";
  const auto platform = CreateSystemPlatform();
  for (auto _ : state) {
    if (!platform->CopyFile(FromUtf8(path), FromUtf8(copy.string()))) state.SkipWithError("the copy failed");
    state.PauseTiming();
    std::filesystem::remove(copy);
    state.ResumeTiming();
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

BENCHMARK(BM_ReadDecode)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rpo::bench
