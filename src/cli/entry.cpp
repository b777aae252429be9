#include <csignal>
#include <exception>
#include <memory>

#include "cli/console.h"
#include "cli/rpocheck.h"
#include "platform/platform.h"

namespace rpo {

namespace {

// The signal that stopped the run; 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

}  // namespace

int RpocheckMain(const std::vector<Text>& args) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  SystemConsole console;
  int status = kNotRead;
  try {
    const std::unique_ptr<Platform> platform = CreateSystemPlatform();
    status = RunRpocheck(*platform, console, args, [] { return stopSignal != 0; });
  } catch (const std::exception& error) {
    // Out of memory, mostly: nothing was reported.
    console.Err(std::string("rpocheck: ") + error.what() + "\n");
    return kNotRead;
  }
  if (status == kStopped) {
    // The working folder is gone: now end as the signal ends a program, so that a shell's loop stops too.
    const int signal = stopSignal != 0 ? static_cast<int>(stopSignal) : SIGINT;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
  }
  return status;
}

}  // namespace rpo
