#include "work/working_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/exception.h"
#include "work_test_support.h"

namespace rpo {
namespace {

constexpr std::mt19937::result_type kSeed = 1766000000;  // a start-up second

// The numbers the start-up draws for a seed, worked out here on a generator of our own.
std::vector<unsigned> Draws(std::mt19937::result_type seed, int count) {
  std::mt19937 generator(seed);
  std::vector<unsigned> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(static_cast<unsigned>(generator() % 9999));
  return numbers;
}

class WorkingFolderTest : public testing::Test {
 protected:
  WorkingFolderTest() {
    platform.setting = temp;
    state.Random.seed(kSeed);
  }
  std::filesystem::path TempPath(const std::string& name) const { return test::NativePath(temp) / name; }

  test::TempDir dir{"rpo work тест"};
  Text temp = FromUtf8((dir.path() / "Врем енная").string());
  test::TempSettingPlatform platform;
  FormState state;
  const std::vector<unsigned> draws = Draws(kSeed, 2);
  const std::string first = "Tmp" + std::to_string(draws[0]);
  const std::string second = "Tmp" + std::to_string(draws[1]);
};

TEST_F(WorkingFolderTest, FolderOfTheDrawnNumberIsMadeAndLocked) {
  SetUpWorkingFolder(platform, state);
  EXPECT_EQ(state.WorkDir, FromUtf8(TempPath(first).string()));
  EXPECT_TRUE(std::filesystem::is_directory(TempPath(first)));
  // The lock lies beside the folder, never inside it, and is held.
  EXPECT_TRUE(std::filesystem::is_regular_file(TempPath(first + ".lock")));
  EXPECT_TRUE(std::filesystem::is_empty(TempPath(first)));
  EXPECT_NE(state.WorkDirLock, nullptr);
  EXPECT_EQ(platform.TryLock(FromUtf8(TempPath(first + ".lock").string())), nullptr);
}

TEST_F(WorkingFolderTest, ExistingFolderIsUsedWithItsContent) {
  std::filesystem::create_directories(TempPath(first));
  std::ofstream(TempPath(first) / "старый.12F") << "old";
  SetUpWorkingFolder(platform, state);
  EXPECT_EQ(state.WorkDir, FromUtf8(TempPath(first).string()));
  EXPECT_EQ(test::ReadBytes(TempPath(first) / "старый.12F"), "old");
}

TEST_F(WorkingFolderTest, FolderLockedByAnotherInstanceIsPassedOver) {
  std::filesystem::create_directories(TempPath(first));
  const auto other = platform.TryLock(FromUtf8(TempPath(first + ".lock").string()));
  ASSERT_NE(other, nullptr);
  SetUpWorkingFolder(platform, state);
  EXPECT_EQ(state.WorkDir, FromUtf8(TempPath(second).string()));
  EXPECT_TRUE(std::filesystem::is_directory(TempPath(second)));
}

TEST_F(WorkingFolderTest, FileNamedLikeTheFolderBlocksIt) {
  std::filesystem::create_directories(TempPath(""));
  std::ofstream(TempPath(first)) << "x";
  const Text expected = FromUtf8(TempPath(first).string());
  try {
    SetUpWorkingFolder(platform, state);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Немогу создать папку !" + expected);
  }
  EXPECT_EQ(state.WorkDir, expected);
}

TEST_F(WorkingFolderTest, TempFolderErrorLeavesWorkDirEmpty) {
  platform.setting = FromUtf8((dir.path() / "нет" / "Temp").string());
  try {
    SetUpWorkingFolder(platform, state);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot create " + platform.setting + u" directory.");
  }
  EXPECT_EQ(state.WorkDir, u"");
}

TEST_F(WorkingFolderTest, RemovalTakesTheFolderAndReleasesTheLock) {
  SetUpWorkingFolder(platform, state);
  std::ofstream(TempPath(first) / "A.12F") << "x";
  RemoveWorkingFolder(platform, state);
  EXPECT_FALSE(std::filesystem::exists(TempPath(first)));
  EXPECT_EQ(state.WorkDirLock, nullptr);
  // The lock file goes with the lock; the name is free for the next instance.
  EXPECT_FALSE(std::filesystem::exists(TempPath(first + ".lock")));
  EXPECT_NE(platform.TryLock(FromUtf8(TempPath(first + ".lock").string())), nullptr);
}

// Two instances started in the same second draw the same number; the second must get a folder of its own.
TEST_F(WorkingFolderTest, TwoProcessesOfTheSameSecondGetTwoFolders) {
  const std::filesystem::path go = dir.path() / "go";
  auto start = [&] {
    const std::string command = std::string("'") + RPOVIEW_PROBE + "' '" + ToUtf8(temp) + "' " + std::to_string(kSeed) +
                                " '" + go.string() + "'";
    return popen(command.c_str(), "r");
  };
  auto readLine = [](FILE* process) {
    char line[4096] = {};
    if (process == nullptr || std::fgets(line, sizeof line, process) == nullptr) return std::string("(nothing)");
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  FILE* a = start();
  const std::string folderA = readLine(a);  // A holds its folder from here on
  FILE* b = start();
  const std::string folderB = readLine(b);
  std::ofstream(go) << "";
  for (FILE* process : {a, b}) {
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(pclose(process), 0);
  }

  EXPECT_EQ(folderA, TempPath(first).string());
  EXPECT_EQ(folderB, TempPath(second).string());
  EXPECT_TRUE(std::filesystem::is_directory(folderA));
  EXPECT_TRUE(std::filesystem::is_directory(folderB));
}

}  // namespace
}  // namespace rpo
