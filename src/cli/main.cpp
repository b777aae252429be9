// rpocheck on Linux: the arguments are the system's bytes.
#include <vector>

#include "cli/rpocheck.h"
#include "platform/system_path.h"

int main(int argc, char** argv) {
  std::vector<rpo::Text> args;
  for (int i = 1; i < argc; ++i) args.push_back(rpo::FromSystemPath(argv[i]));
  return rpo::RpocheckMain(args);
}
