// The archiver's runs through the Win32 backend, checked by the stand-in 7zg.exe: the command line as
// it arrives, the hidden start, the wait, the exit code, the end of a hanging run.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "win_test_support.h"
#include "work/archiver.h"

namespace rpo {
namespace {

using std::chrono::milliseconds;
using test::Lines;
using test::ScopedVariable;
using test::Under;

class Win32Archiver : public testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder is fresh, so this folder cannot already exist.
    ASSERT_TRUE(::CreateDirectoryW(Wide(programFolder), nullptr));
    ASSERT_TRUE(::CopyFileW(Wide(FromUtf8(STANDIN_7ZG)), Wide(archiver), FALSE));
  }
  // Waits at most 60 s for the child to end, then checks its exit code.
  void ExpectEnded(ChildProcess& child, int code) {
    ASSERT_EQ(child.Wait(milliseconds(60000)), WaitResult::Ended);
    EXPECT_EQ(child.ExitCode(), code);
  }

  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo win archiver"};
  const Text programFolder = Under(dir, u"Про грамма с пробелами");
  const Text archiver = programFolder + u"\\7zg.exe";
  const Text rawLog = Under(dir, u"raw.txt");
  const Text argLog = Under(dir, u"args.txt");
  ScopedVariable rawLogSetting{u"STANDIN_RAW_LOG", rawLog};
  ScopedVariable argLogSetting{u"STANDIN_LOG", argLog};
};

TEST_F(Win32Archiver, UnpackingGivesTheExactCommandLineAndEachPathWhole) {
  const Text archive = Under(dir, u"Архив с данными\\Мой архив.12F");
  const Text folder = Under(dir, u"Врем енная\\Tmp42");
  const Text prepared = Under(dir, u"готовый\\Мой архив.12F");
  test::WriteBytes(archive, "PK");
  test::WriteBytes(prepared, "N|ID\r\n");
  ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Врем енная")));
  ASSERT_TRUE(platform->CreateDirectory(folder));
  const ScopedVariable unpack(u"STANDIN_UNPACK", prepared);

  const auto child = platform->StartUnpacking(archiver, archive, folder);
  ASSERT_NE(child, nullptr);
  ExpectEnded(*child, 0);

  const std::vector<Text> expectedRaw{
      u"\"" + archiver + u"\" x -y -spd -prpoview-has-no-password \"" + archive + u"\" -o\"" + folder + u"\"",
      u"x",
      u"-y",
      u"-spd",
      u"-prpoview-has-no-password",
      archive,
      u"-o" + folder,
      u"--"};
  // Nine lines: the whole command line, the current folder, then the seven arguments.
  std::vector<Text> seenRaw = Lines(rawLog);
  ASSERT_EQ(seenRaw.size(), 9u);
  // Dropping index 1 leaves the eight lines compared below.
  seenRaw.erase(seenRaw.begin() + 1);  // the current folder: the program's own, not checked here
  EXPECT_EQ(seenRaw, expectedRaw);
  const std::vector<Text> expectedArgs{u"x",    u"-y",          u"-spd", u"-prpoview-has-no-password",
                                       archive, u"-o" + folder, u"--"};
  EXPECT_EQ(Lines(argLog), expectedArgs);
  EXPECT_EQ(test::ReadAll(folder + u"\\Мой архив.12F"), "N|ID\r\n");
}

TEST_F(Win32Archiver, AnUnpackingThatHangsTimesOutAndCanBeEnded) {
  const ScopedVariable sleep(u"STANDIN_SLEEP_MS", u"600000");
  const auto child = platform->StartUnpacking(archiver, Under(dir, u"a.zip"), Under(dir, u"out"));
  ASSERT_NE(child, nullptr);
  // A 50 ms wait on the sleeping child times out, and no exit code exists while it runs.
  EXPECT_EQ(child->Wait(milliseconds(50)), WaitResult::TimedOut);
  EXPECT_EQ(child->ExitCode(), std::nullopt);
  child->Terminate();
  // After Terminate, even a zero wait reports Ended, and the exit code is 1.
  EXPECT_EQ(child->Wait(milliseconds(0)), WaitResult::Ended);
  EXPECT_EQ(child->ExitCode(), 1);
}

TEST_F(Win32Archiver, TheExitCodeOfAnUnpackingIsKept) {
  const ScopedVariable code(u"STANDIN_EXIT", u"2");
  const auto child = platform->StartUnpacking(archiver, Under(dir, u"a.zip"), Under(dir, u"out"));
  ASSERT_NE(child, nullptr);
  ExpectEnded(*child, 2);
}

TEST_F(Win32Archiver, AMissingArchiverDoesNotStart) {
  // A missing program gives nullptr from both starts instead of throwing.
  EXPECT_EQ(platform->StartUnpacking(programFolder + u"\\нет.exe", Under(dir, u"a.zip"), Under(dir, u"o")), nullptr);
  EXPECT_EQ(platform->StartPacking(programFolder + u"\\нет.exe", Under(dir, u"a.zip"), Under(dir, u"f")), nullptr);
}

TEST_F(Win32Archiver, PackingRunsInTheArchiversFolderAndItsHandleGivesTheExitCode) {
  const Text archive = Under(dir, u"Исходная папка\\Мой архив.12F");
  const Text file = Under(dir, u"Врем енная\\Tmp42\\Мой архив.12F");
  const ScopedVariable code(u"STANDIN_EXIT", u"5");

  const auto child = platform->StartPacking(archiver, archive, file);
  ASSERT_NE(child, nullptr);
  ExpectEnded(*child, 5);

  const std::vector<Text> raw = Lines(rawLog);
  ASSERT_EQ(raw.size(), 9u);
  // The parameters arrive exactly as given, behind the program's own path.
  const Text parameters = u"a -tzip -y -spd \"" + archive + u"\" \"" + file + u"\"";
  // Only the end of the command line is compared, because its start holds the program path.
  ASSERT_GE(raw[0].size(), parameters.size());
  EXPECT_EQ(raw[0].substr(raw[0].size() - parameters.size()), parameters);
  Text cwd = raw[1];
  // A backslash is added only when missing, so either form of the current folder compares equal.
  if (!cwd.empty() && cwd.back() != u'\\') cwd += u'\\';
  // Packing runs with the archiver's own folder as its current folder.
  EXPECT_EQ(cwd, u"cwd=" + programFolder + u"\\");
  const std::vector<Text> expectedArgs{u"a", u"-tzip", u"-y", u"-spd", archive, file, u"--"};
  EXPECT_EQ(std::vector<Text>(raw.begin() + 2, raw.end()), expectedArgs);
  EXPECT_EQ(Lines(argLog), expectedArgs);
}

TEST_F(Win32Archiver, PackingReturnsAtOnceWithTheRunningProcess) {
  const ScopedVariable sleep(u"STANDIN_SLEEP_MS", u"600000");
  const auto child = platform->StartPacking(archiver, Under(dir, u"a.12F"), Under(dir, u"f.12F"));
  ASSERT_NE(child, nullptr);
  // A zero wait times out, so StartPacking returned without waiting for the child.
  EXPECT_EQ(child->Wait(milliseconds(0)), WaitResult::TimedOut);
  EXPECT_EQ(child->ExitCode(), std::nullopt);
  child->Terminate();
  // After Terminate, the exit code 1 is there without any further Wait.
  EXPECT_EQ(child->ExitCode(), 1);
}

// 7zg.exe's exit code tells a whole unpacking from a failed one (a password dialog cancelled, a damaged
// archive), and Cancel on the notice ends the run.
TEST_F(Win32Archiver, TheUnpackingsOutcomeComesFromTheExitCode) {
  // RunArchiver maps exit code 0 to Unpacked, 255 to Failed with the code kept, a hanging run
  // cancelled at the notice to Cancelled, and a missing program to CannotStart.
  test::FakeUserSide user;
  const Text archive = Under(dir, u"a.zip");
  const Text folder = Under(dir, u"out");
  {
    const ScopedVariable code(u"STANDIN_EXIT", u"0");
    EXPECT_EQ(RunArchiver(*platform, user, archiver, archive, folder, milliseconds(60000)).outcome,
              UnpackOutcome::Unpacked);
  }
  {
    const ScopedVariable code(u"STANDIN_EXIT", u"255");
    const UnpackResult failed = RunArchiver(*platform, user, archiver, archive, folder, milliseconds(60000));
    EXPECT_EQ(failed.outcome, UnpackOutcome::Failed);
    EXPECT_EQ(failed.exitCode, 255);
  }
  {
    const ScopedVariable sleep(u"STANDIN_SLEEP_MS", u"600000");
    user.cancelWaits = true;
    // The 1 ms limit makes the notice appear, and the fake user then cancels it.
    EXPECT_EQ(RunArchiver(*platform, user, archiver, archive, folder, milliseconds(1)).outcome,
              UnpackOutcome::Cancelled);
  }
  EXPECT_EQ(RunArchiver(*platform, user, programFolder + u"\\нет.exe", archive, folder).outcome,
            UnpackOutcome::CannotStart);
  // Across all four runs, exactly one message reaches the user.
  EXPECT_EQ(user.messages, std::vector<Text>{u"Чета гдето не так!!!"});
}

}  // namespace
}  // namespace rpo
