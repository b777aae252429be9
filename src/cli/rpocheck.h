#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"
#include "work/archiver.h"

namespace rpo {

class Console;
class Platform;

// The exit statuses.
inline constexpr int kNothingFound = 0;
inline constexpr int kSomethingFound = 1;  // a finding, a warning too
inline constexpr int kNotRead = 2;         // a file (or an argument) gave nothing to check, or a usage error
// Not a status: the user stopped the run (the entry ends the process as the signal would).
inline constexpr int kStopped = -1;

// What a run may be told besides its arguments.
struct RunSettings {
  std::chrono::milliseconds unpackWaitLimit = kUnpackWaitLimit;  // before the unpacking's notice
  // The progress line while a file is read: for files from this size on (about 80,000 records), once
  // their reading has taken a moment.
  uint64_t largeFile = uint64_t{16} << 20;
  std::chrono::milliseconds moment{300};
};

// The whole program over its arguments (without the program's name): checks every file named, each as
// the window opens it, and writes one report in the chosen format to standard output; a file that
// cannot be opened is told on standard error in the window's words and does not stop the others.
// `stopped` is asked now and then whether the user pressed Ctrl+C.
int RunRpocheck(Platform& platform, Console& console, const std::vector<Text>& args,
                const std::function<bool()>& stopped, const RunSettings& settings = {});

// The process's entry, for both systems' main functions: the system's platform and streams, Ctrl+C
// (and on Linux the end signal) turned into a stop that removes the working folder first.
int RpocheckMain(const std::vector<Text>& args);

}  // namespace rpo
