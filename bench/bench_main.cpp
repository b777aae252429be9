#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_data.h"
#include "record_generator.h"

namespace rpo::bench {

std::string RecordFile(int records) {
  const char* dir = std::getenv("RPOVIEW_BENCH_DIR");
  const std::filesystem::path folder =
      dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  const auto path = folder / ("rpoview-bench-" + std::to_string(records) + ".12F");
  if (!std::filesystem::exists(path)) {
    const auto temp = path.string() + ".part";
    {
      std::ofstream out(temp, std::ios::binary);
      GenerateRecordFile(out, records, 7);
    }
    std::filesystem::rename(temp, path);
  }
  return path.string();
}

void RecordCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
  const char* large = std::getenv("RPOVIEW_BENCH_10M");
  if (large != nullptr && std::string(large) == "1") benchmark->Arg(10'000'000);
}

namespace {

// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in bytes.
uint64_t StatusValue(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == name) {
      uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    std::getline(status, key);
  }
  return 0;
}

}  // namespace

void ResetPeakMemory() {
  // Linux resets the peak resident size to the present one at a "5" here.
  std::ofstream("/proc/self/clear_refs") << "5";
}

uint64_t PeakMemory() { return StatusValue("VmHWM:"); }
uint64_t ResidentMemory() { return StatusValue("VmRSS:"); }

}  // namespace rpo::bench

BENCHMARK_MAIN();
