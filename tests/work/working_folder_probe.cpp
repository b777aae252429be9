// A second instance of the program, as far as the working folder goes: seeds the generator with the
// given second, makes its working folder below the given Temp folder, prints the folder's path, and
// keeps it (with its lock) until the given file appears.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/exception.h"
#include "support/delegating_platform.h"
#include "work/working_folder.h"

namespace {

class TempAt : public rpo::test::DelegatingPlatform {
 public:
  explicit TempAt(rpo::Text temp) : temp_(std::move(temp)) {}
  rpo::Text TempSetting() override { return temp_; }

 private:
  rpo::Text temp_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: working_folder_probe <temp folder> <seconds> <file that ends the wait>\n");
    return 2;
  }
  TempAt platform(rpo::FromUtf8(argv[1]));
  std::mt19937 random(static_cast<std::mt19937::result_type>(std::stoll(argv[2])));
  rpo::Text workDir;
  std::unique_ptr<rpo::OwnershipLock> lock;
  try {
    lock = rpo::SetUpWorkingFolder(platform, random, workDir);
  } catch (const rpo::Exception& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", rpo::ToUtf8(workDir).c_str());
  std::fflush(stdout);
  while (!std::filesystem::exists(argv[3])) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}
