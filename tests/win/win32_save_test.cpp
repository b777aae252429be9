// The save over the Win32 backend: the archive's copy packed and tested through the shell with the exact
// parameters in the archiver's folder, a packing that reports success but packed nothing taken for a
// failure, the real archiver's packing brought to the source, and the question about a source that
// another program changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "form/form_state.h"
#include "form/saving.h"
#include "platform/platform.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "win_test_support.h"

namespace rpo {
namespace {

using test::ScopedVariable;
using test::Under;

// Runs a program to its end; its exit code, or -1.
int RunToEnd(const Text& program, const Text& arguments) {
  // The program is quoted so that a path with spaces is one argument; CreateProcessW may write
  // into the command line, hence the writable std::wstring passed by data().
  std::wstring command = WideString(u"\"" + program + u"\" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
    // No 0 here: a program that cannot be started fails every check of an exit code of 0.
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, 120000);
  // The wait above ends after 120000 ms at most; a process still running then reports STILL_ACTIVE
  // (259), so a hung archiver never reads as exit code 0.
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return static_cast<int>(code);
}

class Win32Save : public testing::Test {
 protected:
  // Looks at the packing until it has ended, as the window's timer does.
  void AwaitPacking() {
    // At most 12000 rounds of 10 ms, about two minutes, as long as RunToEnd waits; PollPacking
    // runs after each sleep.
    for (int i = 0; saving.PackingPending() && i < 12000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      saving.PollPacking();
    }
    ASSERT_FALSE(saving.PackingPending()) << "the packing never ended";
  }
  Text NotPacked() const {
    // The failure the save is expected to show, naming the work file and the source archive.
    return u"Не удалось упаковать файл " + state.WorkFile + u" в архив " + state.SourceFile +
           u". Изменения не сохранены.";
  }

  // Members are initialised in declaration order, and saving takes platform, user, state and
  // table, so all four must stay declared above it.
  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo win save"};
  // The space in the folder's name tests the quoting of the archiver's path and of its working
  // folder.
  const Text programFolder = Under(dir, u"Про грамма");
  test::FakeUserSide user;
  // SourceFile and SourcePath name one file; the work file lies in WorkDir and the archive's copy
  // in its ".rpoview-archive" subfolder; the archiver is expected in programFolder.
  FormState state{.SourceFile = Under(dir, u"Исходная папка\\Мой архив.12F"),
                  .SourcePath = Under(dir, u"Исходная папка\\Мой архив.12F"),
                  .WorkDir = Under(dir, u"Tmp42"),
                  .WorkFile = Under(dir, u"Tmp42\\Мой архив.12F"),
                  .ArchiveCopy = Under(dir, u"Tmp42\\.rpoview-archive\\Мой архив.12F"),
                  .SourceIdentity = {},
                  .ArchiverPath = programFolder + u"\\7zg.exe",
                  .FileVersion = {},
                  .IsArchive = true,
                  .ColorEC = 0,
                  .ColorR = 0,
                  .Random = {},
                  .WorkDirLock = nullptr};
  RecordTable table;
  Saving saving{*platform, user, state, table};
};

// The stand-in archiver logs its command lines and packs nothing, as an archiver killed under Wine did
// while its exit code said success.
class Win32StandinSave : public Win32Save {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform->CreateDirectory(programFolder));
    ASSERT_TRUE(::CopyFileW(Wide(FromUtf8(STANDIN_7ZG)), Wide(state.ArchiverPath), FALSE));
    test::WriteBytes(state.SourceFile, "PK\x03\x04 the old archive");
    test::WriteBytes(state.ArchiveCopy, "PK\x03\x04 the old archive");
    // Taken after the source is written, so the save sees no outside change and asks no question.
    state.SourceIdentity = platform->IdentityOf(state.SourcePath);
    test::WriteBytes(state.WorkFile, "N|ID\r\n1|RA123\r\n");
    table.Fill(ReadRecordFile(*platform, state.WorkFile));
    table.SetCell(1, 1, u"RB456");
  }

  const Text rawLog = Under(dir, u"raw.txt");
  ScopedVariable rawLogSetting{u"STANDIN_RAW_LOG", rawLog};
};

TEST_F(Win32StandinSave, TheCopyIsPackedAndTestedAndAPackingThatPackedNothingIsReported) {
  saving.SaveFile();
  EXPECT_EQ(test::ReadAll(state.WorkFile), "N|ID\r\n1|RB456\r\n");
  EXPECT_FALSE(user.saveEnabled);
  AwaitPacking();

  const auto raw = test::Lines(rawLog);
  ASSERT_EQ(raw.size(), 16u);
  const Text packing = u"a -tzip -y -spd \"" + state.ArchiveCopy + u"\" \"" + state.WorkFile + u"\"";
  // Only the end of the line is compared, after the archiver's own path; the assertion keeps the
  // subtraction below from wrapping.
  ASSERT_GE(raw[0].size(), packing.size());
  EXPECT_EQ(raw[0].substr(raw[0].size() - packing.size()), packing);
  // "cwd=" is 4 characters, followed by the working folder, which must be the archiver's own
  // folder.
  EXPECT_EQ(raw[1].substr(0, 4 + programFolder.size()), u"cwd=" + programFolder);
  const Text testing = u"t -spd -prpoview-has-no-password \"" + state.ArchiveCopy + u"\"";
  ASSERT_GE(raw[9].size(), testing.size());
  EXPECT_EQ(raw[9].substr(raw[9].size() - testing.size()), testing);
  EXPECT_EQ(raw[10].substr(0, 4 + programFolder.size()), u"cwd=" + programFolder);

  EXPECT_EQ(user.messages, std::vector<Text>{NotPacked()});
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_EQ(test::ReadAll(state.SourceFile), "PK\x03\x04 the old archive");
}

TEST_F(Win32StandinSave, APackingThatFailsIsReportedAndNotTested) {
  const ScopedVariable code(u"STANDIN_EXIT", u"2");
  saving.SaveFile();
  AwaitPacking();
  EXPECT_EQ(user.messages, std::vector<Text>{NotPacked()});
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_EQ(test::Lines(rawLog).size(), 9u) << "one run only";
  EXPECT_EQ(test::ReadAll(state.SourceFile), "PK\x03\x04 the old archive");
}

// 7-Zip's console program (the tests' 7zg.exe beside rpoview.exe) packs, tests, and the archive's copy
// replaces the source.
class Win32RealArchiverSave : public Win32Save {
 protected:
  void SetUp() override {
    const Text real = FromUtf8(REAL_7ZG);
    // Without the real archiver the test is skipped rather than failed.
    if (::GetFileAttributesW(Wide(real)) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no 7zg.exe beside rpoview.exe";
    state.ArchiverPath = real;
    test::WriteBytes(Under(dir, u"упаковка\\Мой архив.12F"), "N|ID\r\n1|RA123\r\n");
    test::WriteBytes(Under(dir, u"упаковка\\readme.txt"), "kept\r\n");
    ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Исходная папка")));
    // Makes the source an archive of two entries, the record file and readme.txt, so the test can
    // check that the save keeps the entry it does not edit.
    ASSERT_EQ(RunToEnd(real, u"a -tzip -y \"" + state.SourceFile + u"\" \"" + Under(dir, u"упаковка\\Мой архив.12F") +
                                 u"\" \"" + Under(dir, u"упаковка\\readme.txt") + u"\""),
              0);
    ASSERT_TRUE(platform->CreateDirectory(state.WorkDir));
    ASSERT_TRUE(platform->CreateDirectory(state.WorkDir + u"\\.rpoview-archive"));
    // On failure value_or gives FileIdentity{}, and the next line requires a source that exists.
    state.SourceIdentity = platform->TakeCopy(state.SourcePath, state.ArchiveCopy).value_or(FileIdentity{});
    ASSERT_TRUE(state.SourceIdentity.exists);
    // Unpacks into WorkDir, so WorkFile is the entry's copy that the table then reads.
    ASSERT_EQ(RunToEnd(real, u"x -y \"" + state.ArchiveCopy + u"\" -o\"" + state.WorkDir + u"\""), 0);
    table.Fill(ReadRecordFile(*platform, state.WorkFile));
    table.SetCell(1, 1, u"RB456");
  }
  // The archive's entries, unpacked by the real archiver.
  std::string Entry(const Text& name) {
    const Text out = Under(dir, u"распаковано");
    // Each call unpacks the whole archive again into the same folder, and -y overwrites the
    // earlier files.
    EXPECT_EQ(RunToEnd(state.ArchiverPath, u"x -y \"" + state.SourceFile + u"\" -o\"" + out + u"\""), 0);
    return test::ReadAll(out + u"\\" + name);
  }
};

TEST_F(Win32RealArchiverSave, TheArchiveHoldsTheEditAndKeepsItsOtherEntries) {
  saving.SaveFile();
  AwaitPacking();
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.questions.empty());
  EXPECT_FALSE(user.saveEnabled);
  EXPECT_EQ(Entry(u"Мой архив.12F"), "N|ID\r\n1|RB456\r\n");
  EXPECT_EQ(Entry(u"readme.txt"), "kept\r\n");
  // After the replacement the state holds the new source's identity, so a later save sees no
  // change made by another program.
  EXPECT_EQ(state.SourceIdentity, platform->IdentityOf(state.SourcePath));
  // Nothing of the save's left beside the archive.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(test::Native(Under(dir, u"Исходная папка"))),
                          std::filesystem::directory_iterator()),
            1);
}

// A plain source that another program changed or removed after the open: asked about, replaced on Yes.
struct OutsideChange {
  // Names the instance through the generator at the end of the file.
  const char* name;
  // True removes the source; false rewrites it with new content.
  bool remove;
  Answer answer;
};

class Win32ChangedSource : public Win32Save, public testing::WithParamInterface<OutsideChange> {};

TEST_P(Win32ChangedSource, IsReplacedOnlyAfterYes) {
  // A plain source: the save writes the file itself, with no archive copy.
  state.IsArchive = false;
  state.ArchiveCopy.clear();
  test::WriteBytes(state.SourceFile, "N|ID\r\n1|RA123\r\n");
  test::WriteBytes(state.WorkFile, "N|ID\r\n1|RA123\r\n");
  state.SourceIdentity = platform->IdentityOf(state.SourcePath);
  table.Fill(ReadRecordFile(*platform, state.WorkFile));
  table.SetCell(1, 1, u"RB456");
  if (GetParam().remove) {
    ASSERT_TRUE(::DeleteFileW(Wide(state.SourceFile)));
  } else {
    // The 20 ms pause makes the rewrite's time differ from that of the identity taken above; the
    // new content has the same length, so the file's size stays the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    test::WriteBytes(state.SourceFile, "N|ID\r\n1|RC789\r\n");
  }
  // One answer is queued for the one question expected.
  user.answers = {GetParam().answer};

  saving.SaveFile();

  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text,
            u"Файл " + state.SourceFile + u" был изменен другой программой после открытия.\nЗаменить его?");
  EXPECT_EQ(user.questions[0].caption, u"Внемание!");
  EXPECT_EQ(user.questions[0].buttons, Buttons::YesNo);
  EXPECT_TRUE(user.messages.empty());
  // On Yes the edit replaces the source, and the second save asks nothing, because the first save
  // took the new identity.
  if (GetParam().answer == Answer::Yes) {
    EXPECT_EQ(test::ReadAll(state.SourceFile), "N|ID\r\n1|RB456\r\n");
    saving.SaveFile();
    EXPECT_EQ(user.questions.size(), 1u) << "its own save is no change to ask about";
  } else if (GetParam().remove) {
    EXPECT_EQ(test::AttributesOf(state.SourceFile), INVALID_FILE_ATTRIBUTES);
  } else {
    EXPECT_EQ(test::ReadAll(state.SourceFile), "N|ID\r\n1|RC789\r\n");
  }
}

// Each instance takes its name field as its name, for example
// Save/Win32ChangedSource.IsReplacedOnlyAfterYes/RemovedNo.
INSTANTIATE_TEST_SUITE_P(Save, Win32ChangedSource,
                         testing::Values(OutsideChange{"ChangedYes", false, Answer::Yes},
                                         OutsideChange{"ChangedNo", false, Answer::No},
                                         OutsideChange{"RemovedYes", true, Answer::Yes},
                                         OutsideChange{"RemovedNo", true, Answer::No}),
                         [](const testing::TestParamInfo<OutsideChange>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rpo
