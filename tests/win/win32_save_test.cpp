// The save of an archive over the Win32 backend: the packing started through the shell with the exact
// parameters in the archiver's folder, and its exit code looked at once it has ended.
#include <gtest/gtest.h>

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

class Win32ArchiveSave : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform->CreateDirectory(programFolder));
    ASSERT_TRUE(::CopyFileW(Wide(FromUtf8(STANDIN_7ZG)), Wide(state.ArchiverPath), FALSE));
    test::WriteBytes(state.SourceFile, "PK\x03\x04");
    test::WriteBytes(state.WorkFile, "N|ID\r\n1|RA123\r\n");
    table.Fill(ReadRecordFile(*platform, state.WorkFile));
    table.SetCell(1, 1, u"RB456");
  }
  // Looks at the packing until it has ended, as the window's timer does.
  void AwaitPacking() {
    while (saving.PackingPending()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      saving.PollPacking();
    }
  }

  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo win save"};
  const Text programFolder = Under(dir, u"Про грамма");
  const Text rawLog = Under(dir, u"raw.txt");
  ScopedVariable rawLogSetting{u"STANDIN_RAW_LOG", rawLog};
  test::FakeUserSide user;
  FormState state{.SourceFile = Under(dir, u"Исходная папка\\Мой архив.12F"),
                  .SourcePath = Under(dir, u"Исходная папка\\Мой архив.12F"),
                  .WorkDir = Under(dir, u"Tmp42"),
                  .WorkFile = Under(dir, u"Tmp42\\Мой архив.12F"),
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

TEST_F(Win32ArchiveSave, TheWorkingCopyIsWrittenAndPackedIntoTheSource) {
  saving.SaveFile();
  EXPECT_EQ(test::ReadAll(state.WorkFile), "N|ID\r\n1|RB456\r\n");
  AwaitPacking();

  const auto raw = test::Lines(rawLog);
  ASSERT_EQ(raw.size(), 9u);
  const Text parameters = u"a -tzip -y -spd \"" + state.SourceFile + u"\" \"" + state.WorkFile + u"\"";
  ASSERT_GE(raw[0].size(), parameters.size());
  EXPECT_EQ(raw[0].substr(raw[0].size() - parameters.size()), parameters);
  EXPECT_EQ(raw[1].substr(0, 4 + programFolder.size()), u"cwd=" + programFolder);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(user.saveEnabled);
}

TEST_F(Win32ArchiveSave, APackingThatFailsIsReportedAndTheButtonEnabledAgain) {
  const ScopedVariable code(u"STANDIN_EXIT", u"2");
  saving.SaveFile();
  AwaitPacking();
  EXPECT_EQ(user.messages, std::vector<Text>{u"Не удалось упаковать файл " + state.WorkFile + u" в архив " +
                                             state.SourceFile + u". Изменения не сохранены."});
  EXPECT_TRUE(user.saveEnabled);
}

}  // namespace
}  // namespace rpo
