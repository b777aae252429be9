#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace rpo::bench {

// The path of a generated record file of `records` records (about 200 bytes a line), made once and
// kept in RPOVIEW_BENCH_DIR (default: the system's temporary folder).
std::string RecordFile(int records);

// The sizes a benchmark runs on: 10k, 100k and 1M records, and 10M (a file of 2.1 GB, minutes to make
// and run) when RPOVIEW_BENCH_10M is set to 1.
void RecordCounts(benchmark::internal::Benchmark* benchmark);

// The process's peak resident memory since the last ResetPeakMemory, in bytes (0 where the system
// cannot tell), and its resident memory now.
void ResetPeakMemory();
uint64_t PeakMemory();
uint64_t ResidentMemory();

}  // namespace rpo::bench
