// A save killed in the middle of putting the working copy in place of the source.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/test_support.h"

namespace rpo::test {
namespace {

std::string Version(char tag) {
  std::string text;
  for (int i = 0; text.size() < (size_t{3} << 20); ++i) {
    text += std::to_string(i) + "|R" + tag + "|" + std::string(150, tag) + "\r\n";
  }
  return text;
}

// A file with a second hard link was once written in place, and a kill tore it: it is replaced whole
// like any other now, and its other name keeps what it held.
class ReplaceKilled : public testing::TestWithParam<bool> {};

TEST_P(ReplaceKilled, TheSourceIsAlwaysTheOldOrTheNewFileWhole) {
  const bool hardLinked = GetParam();
  const auto platform = CreateSystemPlatform();
  TempDir dir;
  const Text target = dir.Write("source/DATA.12F", Version('a'));
  if (hardLinked) std::filesystem::create_hard_link(NativePath(target), dir.path() / "other name.12F");
  const std::string first = Version('b');
  const std::string second = Version('c');
  dir.Write("work/DATA.12F.1", first);
  dir.Write("work/DATA.12F.2", second);
  const Text prefix = dir.Path("work/DATA.12F.");
  const auto started = NativePath(prefix + u"started");

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    std::filesystem::remove(started);
    const auto child = platform->StartPacking(FromUtf8(RPOVIEW_REPLACE_LOOP), target, prefix);
    ASSERT_NE(child, nullptr);
    while (!std::filesystem::exists(started)) {
      ASSERT_FALSE(child->ExitCode().has_value()) << "the replacing program ended by itself";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Killed at a random moment of its loop.
    ASSERT_EQ(child->Wait(std::chrono::milliseconds(random() % 250)), WaitResult::TimedOut);
    child->Terminate();

    const std::string now = ReadBytes(target);
    EXPECT_TRUE(now == first || now == second) << "a torn source of " << now.size() << " bytes";
    if (hardLinked) {
      EXPECT_EQ(ReadBytes(dir.path() / "other name.12F"), Version('a')) << "the other name was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Save, ReplaceKilled, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "HardLinkedFile" : "File"; });

}  // namespace
}  // namespace rpo::test
