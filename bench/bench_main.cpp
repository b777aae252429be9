#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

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

}  // namespace rpo::bench

BENCHMARK_MAIN();
