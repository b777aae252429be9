// The opening of a record file over the Win32 backend: the Temp folder from the registry, the working
// folder, the plain copy or the archiver's run (the stand-in 7zg.exe), the reading in code page 1251.
#include <gtest/gtest.h>

#include "form/form_state.h"
#include "form/opening.h"
#include "platform/platform.h"
#include "table/record_table.h"
#include "win_test_support.h"
#include "work/delete_folder.h"

namespace rpo {
namespace {

using std::chrono::milliseconds;
using test::ScopedVariable;
using test::Under;

class Win32Opening : public testing::Test {
 protected:
  void SetUp() override {
    state.ArchiverPath = Under(dir, u"Про грамма\\7zg.exe");
    ASSERT_TRUE(temp.Store(REG_EXPAND_SZ, u"%RPO_TEST_BASE%\\Врем енные"));
    ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Про грамма")));
    ASSERT_TRUE(::CopyFileW(Wide(FromUtf8(STANDIN_7ZG)), Wide(state.ArchiverPath), FALSE));
    state.Random.seed(7);
  }
  void TearDown() override {
    state.WorkDirLock.reset();
    if (!state.WorkDir.empty()) DeleteFolder(*platform, state.WorkDir);
  }
  OpenOutcome Open(milliseconds limit = milliseconds(60000)) {
    return OpenRecordFile(*platform, user, state, table, limit);
  }

  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo win opening"};
  test::ScopedTempValue temp;
  ScopedVariable base{u"RPO_TEST_BASE", FromWide(dir.path().wstring())};
  ScopedVariable rawLog{u"STANDIN_RAW_LOG", Under(dir, u"raw.txt")};
  test::FakeUserSide user;
  FormState state;
  RecordTable table;
  const std::string records = "N|ID|\xD1\xF3\xEC\xEC\xE0\r\n1|RA123|10\r\n";  // "Сумма" in 1251
};

TEST_F(Win32Opening, APlainFileIsCopiedIntoTheWorkingFolderAndRead) {
  state.SourceFile = state.SourcePath = Under(dir, u"Данные\\Файл РПО.12F");
  test::WriteBytes(state.SourceFile, records);

  ASSERT_EQ(Open(), OpenOutcome::Opened);
  const Text folder = Under(dir, u"Врем енные");
  EXPECT_EQ(state.WorkDir.substr(0, folder.size() + 4), folder + u"\\Tmp");
  EXPECT_EQ(state.WorkFile, state.WorkDir + u"\\Файл РПО.12F");
  EXPECT_EQ(test::ReadAll(state.WorkFile), records);
  EXPECT_FALSE(state.IsArchive);
  EXPECT_EQ(table.Cell(2, 0), u"Сумма");
  EXPECT_EQ(table.Cell(1, 1), u"RA123");
  EXPECT_EQ(user.panels[2], u"Тип файла: текст");
  EXPECT_TRUE(user.messages.empty());
}

TEST_F(Win32Opening, APathWrittenWithSlashesGivesTheCopyTheFileNameAlone) {
  test::WriteBytes(Under(dir, u"Данные\\Файл РПО.12F"), records);
  state.SourceFile = state.SourcePath = Under(dir, u"Данные/Файл РПО.12F");

  ASSERT_EQ(Open(), OpenOutcome::Opened);
  EXPECT_EQ(state.WorkFile, state.WorkDir + u"\\Файл РПО.12F");
  EXPECT_EQ(table.Cell(1, 1), u"RA123");
  EXPECT_TRUE(user.messages.empty());
}

TEST_F(Win32Opening, AnArchiveIsUnpackedByTheArchiverIntoTheWorkingFolder) {
  state.SourceFile = state.SourcePath = Under(dir, u"Архивы с данными\\Мой архив.12F");
  test::WriteBytes(state.SourceFile, "PK\x03\x04");
  const Text prepared = Under(dir, u"готовый\\Мой архив.12F");
  test::WriteBytes(prepared, records);
  const ScopedVariable unpack(u"STANDIN_UNPACK", prepared);

  ASSERT_EQ(Open(), OpenOutcome::Opened);
  EXPECT_TRUE(state.IsArchive);
  EXPECT_EQ(test::ReadAll(state.WorkFile), records);
  EXPECT_EQ(table.Cell(2, 0), u"Сумма");
  EXPECT_EQ(user.panels[2], u"Тип файла: архив");
  const auto raw = test::Lines(Under(dir, u"raw.txt"));
  ASSERT_FALSE(raw.empty());
  // The archiver unpacks the archive's own copy in the working folder, never the user's file.
  EXPECT_EQ(raw[0], u"\"" + state.ArchiverPath + u"\" x -y -spd -prpoview-has-no-password \"" + state.WorkDir +
                        u"\\.rpoview-archive\\Мой архив.12F\" -o\"" + state.WorkDir + u"\"");
  EXPECT_EQ(state.SourceIdentity, platform->IdentityOf(state.SourcePath));
  EXPECT_TRUE(user.messages.empty());
}

TEST_F(Win32Opening, AHangingUnpackingCancelledBehindTheNoticeEndsTheOpening) {
  state.SourceFile = state.SourcePath = Under(dir, u"Мой архив.12F");
  test::WriteBytes(state.SourceFile, "PK\x03\x04");
  const ScopedVariable sleep(u"STANDIN_SLEEP_MS", u"600000");
  user.cancelWaits = true;

  EXPECT_EQ(Open(milliseconds(1)), OpenOutcome::EndProgram);
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0], u"Не удалось распаковать архив " + state.SourceFile + u", файл не открыт.");
  EXPECT_FALSE(platform->DirectoryExists(state.WorkDir));
}

// 7-Zip's console program as the archiver: an archive whose entry is encrypted fails at once (it is
// given a password that no archive has), where a hidden password prompt would wait for ever.
TEST_F(Win32Opening, AnEncryptedArchiveFailsAtOnceWithTheRealArchiver) {
  const Text real = FromUtf8(REAL_7ZG);
  if (::GetFileAttributesW(Wide(real)) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no 7zg.exe beside rpoview.exe";
  state.ArchiverPath = real;
  test::WriteBytes(Under(dir, u"упаковка\\Мой архив.12F"), records);
  state.SourceFile = state.SourcePath = Under(dir, u"Архивы\\Мой архив.12F");
  ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Архивы")));
  std::wstring command = WideString(u"\"" + real + u"\" a -tzip -pSECRET \"" + state.SourceFile + u"\" \"" +
                                    Under(dir, u"упаковка\\Мой архив.12F") + u"\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION packing{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &packing));
  ::WaitForSingleObject(packing.hProcess, 60000);
  ::CloseHandle(packing.hProcess);
  ::CloseHandle(packing.hThread);
  // A run that waited would be cancelled at the notice, so that the test fails instead of hanging.
  user.cancelWaits = true;
  // As from the window: no console of ours for the archiver to read a password from; it gets one of its
  // own, hidden, whose prompt nobody would ever answer. (Wine gives it such a console only where it has
  // a display, as scripts/test-windows.sh provides; without one the prompt reads nothing and fails.)
  ::FreeConsole();

  EXPECT_EQ(Open(milliseconds(30000)), OpenOutcome::EndProgram);
  EXPECT_EQ(user.notices, std::vector<Text>{}) << "the archiver waited";
  EXPECT_EQ(user.messages,
            std::vector<Text>{u"Не удалось распаковать архив " + state.SourceFile + u", файл не открыт."});
  EXPECT_FALSE(platform->DirectoryExists(state.WorkDir));
}

TEST_F(Win32Opening, AnArchiveIsOpenedWithTheRealArchiver) {
  const Text real = FromUtf8(REAL_7ZG);
  if (::GetFileAttributesW(Wide(real)) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no 7zg.exe beside rpoview.exe";
  state.ArchiverPath = real;
  test::WriteBytes(Under(dir, u"упаковка\\Мой архив.12F"), records);
  state.SourceFile = state.SourcePath = Under(dir, u"Архивы\\Мой архив.12F");
  ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Архивы")));
  std::wstring command = WideString(u"\"" + real + u"\" a -tzip \"" + state.SourceFile + u"\" \"" +
                                    Under(dir, u"упаковка\\Мой архив.12F") + u"\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION packing{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &packing));
  ::WaitForSingleObject(packing.hProcess, 60000);
  ::CloseHandle(packing.hProcess);
  ::CloseHandle(packing.hThread);

  ASSERT_EQ(Open(), OpenOutcome::Opened);
  EXPECT_EQ(table.Cell(2, 0), u"Сумма");
  EXPECT_EQ(test::ReadAll(state.WorkFile), records);
  EXPECT_TRUE(user.messages.empty());
}

}  // namespace
}  // namespace rpo
