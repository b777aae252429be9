/*
 * Tests SetUpWorkingFolder and RemoveWorkingFolder on a real temporary tree. Set-up draws from the
 * seeded generator, makes the folder "Tmp" plus the draw below the Temp setting, and holds a lock
 * file "<name>.lock" beside it. It passes to the next draw when that name is a link, another
 * user's folder or is locked, and fails when a plain file holds it. The fixture seeds with kSeed
 * and works out the first two names in advance, so each test can say which draw it expects.
 * Removal deletes the folder and the lock file and releases the lock. Two probe processes with the
 * same seed must get different folders.
 */
#include "work/working_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/exception.h"
#include "support/other_user.h"
#include "work_test_support.h"

namespace rpo {
namespace {

// A fixed seed makes every draw, and so every folder name, known in advance.
constexpr std::mt19937::result_type kSeed = 1766000000;  // a start-up second

// lstat reads a link's own mode rather than its target's, and the mask keeps the permission and
// special bits.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The numbers the start-up draws for a seed, worked out here on a generator of our own.
std::vector<unsigned> Draws(std::mt19937::result_type seed, int count) {
  std::mt19937 generator(seed);
  std::vector<unsigned> numbers;
  // Each draw is the generator's output modulo 9999, so names run from "Tmp0" to "Tmp9998".
  for (int i = 0; i < count; ++i) numbers.push_back(static_cast<unsigned>(generator() % 9999));
  return numbers;
}

// What a run keeps of its working folder.
struct RunState {
  std::mt19937 Random;
  Text WorkDir;
  std::unique_ptr<OwnershipLock> WorkDirLock;
};

// The returned lock is kept in the state so it stays held until RemoveWorkingFolder.
void SetUpWorkingFolder(Platform& platform, RunState& state) {
  state.WorkDirLock = SetUpWorkingFolder(platform, state.Random, state.WorkDir);
}

void RemoveWorkingFolder(Platform& platform, RunState& state) {
  RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
}

class WorkingFolderTest : public testing::Test {
 protected:
  WorkingFolderTest() {
    // The Temp folder is not made here; set-up makes it as the one missing level below dir.
    platform.setting = temp;
    state.Random.seed(kSeed);
  }
  std::filesystem::path TempPath(const std::string& name) const { return test::NativePath(temp) / name; }

  test::TempDir dir{"rpo work тест"};
  Text temp = FromUtf8((dir.path() / "Врем енная").string());
  test::TempSettingPlatform platform;
  RunState state;
  // The first name is the one expected normally, and the second is the fallback when the first is
  // blocked.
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
  // A fresh TryLock on the same file fails while set-up's lock is held.
  EXPECT_EQ(platform.TryLock(FromUtf8(TempPath(first + ".lock").string())), nullptr);
}

TEST_F(WorkingFolderTest, ExistingFolderIsUsedWithItsContentAndMadePrivate) {
  std::filesystem::create_directories(TempPath(first));
  ::chmod(TempPath(first).c_str(), 0755);
  std::ofstream(TempPath(first) / "старый.12F") << "old";
  SetUpWorkingFolder(platform, state);
  EXPECT_EQ(state.WorkDir, FromUtf8(TempPath(first).string()));
  EXPECT_EQ(test::ReadBytes(TempPath(first) / "старый.12F"), "old");
  EXPECT_EQ(ModeOf(TempPath(first)), 0700u);
}

TEST_F(WorkingFolderTest, ANewFolderIsThisUsersOnly) {
  // Under umask 022 a plain creation with full rights would leave 0755, so 0700 shows the mode is
  // set outright.
  const mode_t old = ::umask(022);
  SetUpWorkingFolder(platform, state);
  ::umask(old);
  EXPECT_EQ(ModeOf(TempPath(first)), 0700u);
}

TEST_F(WorkingFolderTest, ARelativeTempSettingGivesAFullPath) {
  std::filesystem::create_directories(dir.path());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  platform.setting = u"Относительная";
  // An exception is recorded rather than left to end the test, so the current directory is
  // restored below.
  try {
    SetUpWorkingFolder(platform, state);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.what();
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(state.WorkDir, FromUtf8((dir.path() / "Относительная" / first).string()));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Относительная" / first));
}

// What others can plant under the drawn name in a shared Temp folder: it is passed over for the next
// number, and neither the set-up nor the close's removal touches what it leads to.
struct PlantedCase {
  const char* name;
  // Plants under `name` (the drawn folder's) in `temp`; `outside` holds "valuable.txt".
  std::function<void(const std::filesystem::path& temp, const std::string& name, const std::filesystem::path& outside)>
      plant;
  // Cases marked here are skipped where no other user is available.
  bool needsAnotherUser = false;
};

const PlantedCase kPlanted[] = {
    {"FolderIsALinkToAnotherFolder",
     [](const auto& temp, const auto& name, const auto& outside) {
       std::filesystem::create_directory_symlink(outside, temp / name);
     }},
    {"FolderIsADanglingLink",
     [](const auto& temp, const auto& name, const auto& outside) {
       // The link's target does not exist, so making the folder through it would create it outside
       // Temp.
       std::filesystem::create_directory_symlink(outside / "not yet", temp / name);
     }},
    {"LockIsALink",
     [](const auto& temp, const auto& name, const auto& outside) {
       // Opening this lock file through the link would reach valuable.txt, which must keep its
       // content.
       std::filesystem::create_symlink(outside / "valuable.txt", temp / (name + ".lock"));
     }},
    {"FolderOfAnotherUser",
     [](const auto& temp, const auto& name, const auto&) {
       std::string why;
       // Nobody gives another user's record, or none with the reason in why.
       const auto nobody = test::Nobody(why);
       std::filesystem::create_directories(temp / name);
       ::chown((temp / name).c_str(), nobody->uid, nobody->gid);
       ::chmod((temp / name).c_str(), 0777);
     },
     true},
};

class PlantedEntries : public WorkingFolderTest, public testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedEntries, ArePassedOverAndWhatTheyLeadToStaysWhole) {
  std::string why;
  if (GetParam().needsAnotherUser && !test::Nobody(why)) GTEST_SKIP() << why;
  const std::filesystem::path outside = dir.path() / "чужое";
  test::TempDir::WriteAt(outside / "valuable.txt", "valuable");
  // TempPath("") is the Temp folder itself, made so something can be planted in it before set-up.
  std::filesystem::create_directories(TempPath(""));
  GetParam().plant(TempPath(""), first, outside);

  SetUpWorkingFolder(platform, state);
  EXPECT_EQ(state.WorkDir, FromUtf8(TempPath(second).string()));
  // symlink_status makes a link to a folder fail this check, so the second name must be a real
  // folder.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(TempPath(second))));
  // A file inside makes the removal empty the folder before removing it.
  std::ofstream(TempPath(second) / "A.12F") << "x";
  RemoveWorkingFolder(platform, state);

  EXPECT_FALSE(std::filesystem::exists(TempPath(second)));
  EXPECT_EQ(test::ReadBytes(outside / "valuable.txt"), "valuable");
  // Exactly one entry outside means nothing was created there, such as a "not yet" folder through
  // the dangling link.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedEntries, testing::ValuesIn(kPlanted),
                         [](const testing::TestParamInfo<PlantedCase>& p) { return std::string(p.param.name); });

TEST_F(WorkingFolderTest, FolderLockedByAnotherInstanceIsPassedOver) {
  std::filesystem::create_directories(TempPath(first));
  // The test takes the first name's lock itself, standing for another instance that holds it.
  const auto other = platform.TryLock(FromUtf8(TempPath(first + ".lock").string()));
  ASSERT_NE(other, nullptr);
  SetUpWorkingFolder(platform, state);
  EXPECT_EQ(state.WorkDir, FromUtf8(TempPath(second).string()));
  EXPECT_TRUE(std::filesystem::is_directory(TempPath(second)));
}

TEST_F(WorkingFolderTest, FileNamedLikeTheFolderBlocksIt) {
  std::filesystem::create_directories(TempPath(""));
  // A regular file under the first name is not passed over like the planted entries; it ends
  // set-up with an error.
  std::ofstream(TempPath(first)) << "x";
  const Text expected = FromUtf8(TempPath(first).string());
  try {
    SetUpWorkingFolder(platform, state);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Немогу создать папку !" + expected);
  }
  // WorkDir already holds the blocked path when the error is thrown, unlike the Temp failure
  // below, which leaves it empty.
  EXPECT_EQ(state.WorkDir, expected);
}

TEST_F(WorkingFolderTest, TempFolderErrorLeavesWorkDirEmpty) {
  // Two missing levels fail, since the Temp folder is made only one level deep.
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
  // With the lock file gone, a new lock on the same name succeeds.
  EXPECT_NE(platform.TryLock(FromUtf8(TempPath(first + ".lock").string())), nullptr);
}

// Two instances started in the same second draw the same number; the second must get a folder of its own.
TEST_F(WorkingFolderTest, TwoProcessesOfTheSameSecondGetTwoFolders) {
  const std::filesystem::path go = dir.path() / "go";
  // The probe gets the Temp folder, the seed and the file that ends its wait, all single-quoted
  // for the shell, and its printed folder is read through popen.
  auto start = [&] {
    const std::string command = std::string("'") + RPOVIEW_PROBE + "' '" + ToUtf8(temp) + "' " + std::to_string(kSeed) +
                                " '" + go.string() + "'";
    return popen(command.c_str(), "r");
  };
  auto readLine = [](FILE* process) {
    char line[4096] = {};
    // A missing process or an empty output gives "(nothing)", so the comparisons fail instead of
    // the test crashing.
    if (process == nullptr || std::fgets(line, sizeof line, process) == nullptr) return std::string("(nothing)");
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  FILE* a = start();
  const std::string folderA = readLine(a);  // A holds its folder from here on
  // B starts only after A has printed, so it finds the first name locked and moves on to the
  // second draw.
  FILE* b = start();
  const std::string folderB = readLine(b);
  // Creating "go" ends both probes' wait, and pclose then gives exit status 0 for a clean run.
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
