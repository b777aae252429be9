// rpocheck's work on files of 10k, 100k and 1M records: the check of records already read, a file read
// and checked, and the whole program over a file, its report included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_data.h"
#include "check/ansi_coverage.h"
#include "check/check_run.h"
#include "check/records.h"
#include "cli/console.h"
#include "cli/rpocheck.h"
#include "platform/platform.h"

namespace rpo::bench {
namespace {

void SetBytes(benchmark::State& state, const std::string& path) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// A report that goes nowhere, its size counted.
class NullConsole : public Console {
 public:
  void Out(std::string_view utf8) override { bytes += utf8.size(); }
  void Err(std::string_view utf8) override { bytes += utf8.size(); }
  bool ErrIsTerminal() override { return false; }
  size_t bytes = 0;
};

// The table of the code page's characters, made once a run.
void BM_AnsiCoverage(benchmark::State& state) {
  const auto platform = CreateSystemPlatform();
  for (auto _ : state) {
    const AnsiCoverage ansi(*platform);
    benchmark::DoNotOptimize(&ansi);
  }
}

// Identifiers, fields and characters of every record, and the duplicates, of a file already read.
void BM_CheckRecords(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  const RecordSource records = RecordSource::Read(*platform, FromUtf8(path));
  const AnsiCoverage ansi(*platform);
  for (auto _ : state) {
    CheckRun run(ansi);
    run.AddFile(u"A.12F", records);
    run.Finish();
    benchmark::DoNotOptimize(run.findings().size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The file read with the window's reader, then checked.
void BM_ReadAndCheck(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  const AnsiCoverage ansi(*platform);
  for (auto _ : state) {
    CheckRun run(ansi);
    run.AddFile(u"A.12F", RecordSource::Read(*platform, FromUtf8(path)));
    run.Finish();
    benchmark::DoNotOptimize(run.findings().size());
  }
  SetBytes(state, path);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// What `rpocheck FILE` does, with its report for people; `rpocheck --format=json FILE` likewise.
void BM_Rpocheck(benchmark::State& state) {
  const std::string path = RecordFile(static_cast<int>(state.range(0)));
  const auto platform = CreateSystemPlatform();
  const Text format = state.range(1) == 0 ? u"--format=text" : u"--format=json";
  size_t reported = 0;
  for (auto _ : state) {
    NullConsole console;
    const int status = RunRpocheck(*platform, console, {format, FromUtf8(path)}, {});
    benchmark::DoNotOptimize(status);
    reported = console.bytes;
  }
  SetBytes(state, path);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.counters["report_bytes"] = static_cast<double>(reported);
}

BENCHMARK(BM_AnsiCoverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckRecords)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCheck)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rpocheck)->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rpo::bench
