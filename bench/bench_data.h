#pragma once

#include <string>

namespace rpo::bench {

// The path of a generated record file of `records` records (about 200 bytes a line), made once and
// kept in RPOVIEW_BENCH_DIR (default: the system's temporary folder).
std::string RecordFile(int records);

}  // namespace rpo::bench
