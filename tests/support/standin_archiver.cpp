// A stand-in for the archiver in tests, for what the real one cannot show: the exact argument list,
// a run that hangs, an exit code of our choice. Driven by the environment:
//   STANDIN_LOG       append each argument on its own line, then a line "--", to this file
//   STANDIN_PID_FILE  write the process number to this file first (it stays when STANDIN_REAL takes over)
//   STANDIN_SLEEP_MS  sleep this many milliseconds first
//   STANDIN_TEST_EXIT on the test command "t", exit with this code at once
//   STANDIN_REAL      then replace this process with that program, same arguments (the real 7zz)
//   STANDIN_EXIT      otherwise exit with this code (default 0)
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("STANDIN_LOG"); log != nullptr && *log != '\0') {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    out << "--\n";
  }
  if (const char* pidFile = std::getenv("STANDIN_PID_FILE"); pidFile != nullptr && *pidFile != '\0') {
    std::ofstream(pidFile, std::ios::binary | std::ios::trunc) << ::getpid() << '\n';
  }
  if (const char* test = std::getenv("STANDIN_TEST_EXIT");
      test != nullptr && *test != '\0' && argc > 1 && std::string(argv[1]) == "t") {
    return std::atoi(test);
  }
  if (const char* sleep = std::getenv("STANDIN_SLEEP_MS"); sleep != nullptr && *sleep != '\0') {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(sleep)));
  }
  if (const char* real = std::getenv("STANDIN_REAL"); real != nullptr && *real != '\0') {
    std::vector<char*> args{const_cast<char*>(real)};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(real, args.data());
    return 127;  // the real program could not be started
  }
  const char* code = std::getenv("STANDIN_EXIT");
  return code != nullptr && *code != '\0' ? std::atoi(code) : 0;
}
