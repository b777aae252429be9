// One platform operation done as whatever user runs this program, for the tests of what another user
// may not do (they run it through setpriv). Exit codes of its own, so that a failure to run it at all
// is never taken for a refusal:
//   platform_probe replace <replacement> <target>   10 when replaced, 11 when refused
#include <string>

#include "platform/platform.h"
#include "platform/system_path.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "replace") return 2;
  const auto platform = rpo::CreateSystemPlatform();
  return platform->ReplaceFile(rpo::FromSystemPath(argv[2]), rpo::FromSystemPath(argv[3])) ? 10 : 11;
}
