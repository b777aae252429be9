// rpocheck.exe: the arguments as the system gives them, in UTF-16; no wildcard is expanded before the
// program sees it.
#include <vector>

#include "cli/rpocheck.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<rpo::Text> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return rpo::RpocheckMain(args);
}
