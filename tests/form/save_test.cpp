// The save: the bytes that reach the source, and the faults that must lose nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/exception.h"
#include "save_fixture.h"

namespace rpo::test {
namespace {

using std::filesystem::perms;

// "N|ШПИ|Sum" and three records, in Windows-1251.
const std::string kRecords = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|3\r\n3|C3|7\r\n";

struct SavedBytesCase {
  const char* name;
  std::string source;
  std::function<void(RecordTable&)> edit;
  std::string saved;
};

class SavedBytes : public SaveFixture, public testing::WithParamInterface<SavedBytesCase> {};

TEST_P(SavedBytes, TheSourceHoldsTheTableAsShownAndKeepsItsPermissions) {
  const auto& c = GetParam();
  OpenPlain(c.source);
  std::filesystem::permissions(NativePath(state.SourceFile),
                               perms::owner_read | perms::owner_write | perms::group_read);
  c.edit(table);

  saving.SaveFile();

  EXPECT_EQ(ReadBytes(state.SourceFile), c.saved);
  EXPECT_EQ(ReadBytes(state.WorkFile), c.saved);
  EXPECT_EQ(Permissions(state.SourceFile), perms::owner_read | perms::owner_write | perms::group_read);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.saveEnabled) << "a plain save leaves the button enabled";
  EXPECT_EQ(user.panels[3], FromUtf8(kChangedMark)) << "a save never clears the changed mark";
  EXPECT_FALSE(saving.PackingPending());
}

INSTANTIATE_TEST_SUITE_P(
    Save, SavedBytes,
    testing::Values(SavedBytesCase{"AnEdit", kRecords, [](RecordTable& grid) { grid.SetCell(2, 1, u"Ж"); },
                                   "N|\xd8\xcf\xc8|Sum\r\n1|R1|\xc6\r\n2|E2|3\r\n3|C3|7\r\n"},
                    SavedBytesCase{"RowsExchangedThenAnEdit", kRecords,
                                   [](RecordTable& grid) {
                                     grid.ExchangeRows(1, 3);
                                     grid.SetCell(0, 1, u"9");
                                   },
                                   "N|\xd8\xcf\xc8|Sum\r\n9|C3|7\r\n2|E2|3\r\n1|R1|10,5\r\n"},
                    SavedBytesCase{"HeaderOnlyWritesItsEmptyRecordRow", "A|B|C",
                                   [](RecordTable& grid) { grid.SetCell(0, 0, u"Z"); }, "Z|B|C\r\n||\r\n"},
                    SavedBytesCase{"ShortRecordsFilledWithSeparators", "a|b|c|d\r\n1|2\r\n3\r\n",
                                   [](RecordTable& grid) { grid.SetCell(1, 2, u"y"); },
                                   "a|b|c|d\r\n1|2||\r\n3|y||\r\n"},
                    SavedBytesCase{"Utf8SourceWrittenInTheAnsiCodePage",
                                   "\xEF\xBB\xBFN|\xd0\xa8\xd0\x9f\xd0\x98\r\n1|R\xe2\x82\xac\r\n",
                                   [](RecordTable& grid) { grid.SetCell(0, 1, u"2"); },
                                   "N|\xd8\xcf\xc8\r\n2|R\x88\r\n"}),
    [](const testing::TestParamInfo<SavedBytesCase>& param) { return std::string(param.param.name); });

class SaveFaults : public SaveFixture {};

TEST_F(SaveFaults, AReadOnlySourceKeepsItsContentAndTheEditsStayInTheWorkingCopy) {
  OpenPlain(kRecords);
  std::filesystem::permissions(NativePath(state.SourceFile),
                               perms::owner_read | perms::group_read | perms::others_read);
  table.SetCell(1, 2, u"X");

  saving.SaveFile();

  ASSERT_EQ(user.messages.size(), 1U);
  // The letter after the line break is the Latin capital O.
  EXPECT_EQ(user.messages[0], u"Не могу сохранить файл " + state.SourceFile + u" в " + state.WorkDir +
                                  u"\n\u004F\u0431ратитесь к разработчику!");
  EXPECT_EQ(ReadBytes(state.SourceFile), kRecords);
  EXPECT_EQ(Permissions(state.SourceFile), perms::owner_read | perms::group_read | perms::others_read);
  EXPECT_EQ(ReadBytes(state.WorkFile), "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|X|3\r\n3|C3|7\r\n");
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_TRUE(user.errors.empty());
}

class WorkingFolderGone : public SaveFixture, public testing::WithParamInterface<bool> {};

TEST_P(WorkingFolderGone, TheWriteFailsAndNothingElseChanges) {
  if (GetParam()) {
#ifdef RPOVIEW_7ZZ
    OpenArchive(kRecords);
#endif
  } else {
    OpenPlain(kRecords);
  }
  const std::string sourceBefore = ReadBytes(state.SourceFile);
  table.SetCell(1, 2, u"X");
  std::filesystem::remove_all(NativePath(state.WorkDir));

  EXPECT_THROW(saving.SaveFile(), Exception);

  EXPECT_EQ(ReadBytes(state.SourceFile), sourceBefore);
  EXPECT_FALSE(saving.PackingPending()) << "no packing after a failed write";
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
}

#ifdef RPOVIEW_7ZZ
#define RPOVIEW_SOURCE_KINDS testing::Bool()
#else
#define RPOVIEW_SOURCE_KINDS testing::Values(false)
#endif
INSTANTIATE_TEST_SUITE_P(Save, WorkingFolderGone, RPOVIEW_SOURCE_KINDS, [](const testing::TestParamInfo<bool>& param) {
  return param.param ? "Archive" : "PlainFile";
});

}  // namespace
}  // namespace rpo::test
