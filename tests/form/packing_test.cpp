// The save of an archive: the real archiver packs the table back, and a failed or slow packing loses
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "save_fixture.h"

namespace rpo::test {
namespace {

#ifdef RPOVIEW_7ZZ

const std::string kRecords = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|3\r\n";
const std::string kEdited = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|\xc6\r\n";

class Packing : public SaveFixture {
 protected:
  std::map<std::string, std::string> Entries(const std::string& record) {
    return {{"PACK.12F", record}, {kOtherEntry, kOtherBytes}};
  }
  // An archive's bytes, unpacked.
  std::map<std::string, std::string> UnpackBytes(const std::string& archive) {
    return Unpack(dir.Write("snapshot" + std::to_string(++snapshots_) + ".zip", archive));
  }

  int snapshots_ = 0;
};

TEST_F(Packing, TheArchiveHoldsTheEditedRecordFileAndKeepsItsOtherEntries) {
  OpenArchive(kRecords);
  table.SetCell(2, 2, u"Ж");

  saving.SaveFile();
  EXPECT_FALSE(user.saveEnabled) << "disabled as soon as the packing has started";
  EXPECT_TRUE(saving.PackingPending()) << "the save does not wait for the packing";
  PollUntilPackingEnds();

  EXPECT_EQ(Unpack(state.SourceFile), Entries(kEdited));
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(user.saveEnabled);
  EXPECT_EQ(user.panels[3], FromUtf8(kChangedMark));
}

#ifdef RPOVIEW_STANDIN

const Text kPackingNotice = u"Ждите, идет упаковка архива...";

class PackingFaults : public Packing {
 protected:
  Text Failure() const {
    return u"Не удалось упаковать файл " + state.WorkFile + u" в архив " + state.SourceFile +
           u". Изменения не сохранены.";
  }
  void UseStandIn() { state.ArchiverPath = FromUtf8(RPOVIEW_STANDIN); }

  ScopedEnvironment env;
};

TEST_F(PackingFaults, AnArchiverThatCannotStartIsReportedAtOnce) {
  OpenArchive(kRecords);
  state.ArchiverPath = dir.Path("gone/7zz");
  table.SetCell(2, 2, u"Ж");

  saving.SaveFile();

  EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_FALSE(saving.PackingPending());
  EXPECT_EQ(Unpack(state.SourceFile), Entries(kRecords));
  EXPECT_EQ(ReadBytes(state.WorkFile), kEdited) << "the edits stay in the working copy";
}

enum class Noticed { ByPolling, AtTheNextSave, AtTheClose };

class FailedPacking : public PackingFaults, public testing::WithParamInterface<Noticed> {};

TEST_P(FailedPacking, IsReportedAndTheSaveButtonIsEnabledAgain) {
  OpenArchive(kRecords);
  UseStandIn();
  env.Set("STANDIN_EXIT", "2");
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  EXPECT_FALSE(user.saveEnabled);

  switch (GetParam()) {
    case Noticed::ByPolling:
      PollUntilPackingEnds();
      EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
      EXPECT_TRUE(user.saveEnabled);
      // So the close asks about the unsaved changes.
      user.answers = {Answer::Cancel};
      EXPECT_FALSE(saving.FormCloseQuery());
      EXPECT_EQ(user.questions.size(), 1U);
      EXPECT_EQ(ReadBytes(state.WorkFile), kEdited);
      break;
    case Noticed::AtTheNextSave:
      env.Set("STANDIN_EXIT", "0");
      env.Set("STANDIN_REAL", RPOVIEW_7ZZ);
      table.SetCell(1, 1, u"S");
      user.saveEnabled = true;
      saving.SaveFile();
      EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
      PollUntilPackingEnds();
      EXPECT_EQ(user.messages.size(), 1U);
      EXPECT_FALSE(user.saveEnabled);
      EXPECT_EQ(Unpack(state.SourceFile), Entries("N|\xd8\xcf\xc8|Sum\r\n1|S|10,5\r\n2|E2|\xc6\r\n"));
      return;
    case Noticed::AtTheClose:
      // The button was disabled by the save: only the report of the failure makes the close ask.
      user.answers = {Answer::No};
      EXPECT_TRUE(saving.FormCloseQuery());
      EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
      EXPECT_EQ(user.questions.size(), 1U);
      EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
      break;
  }
  EXPECT_EQ(Unpack(state.SourceFile), Entries(kRecords)) << "the archive keeps its old content";
}

INSTANTIATE_TEST_SUITE_P(Save, FailedPacking,
                         testing::Values(Noticed::ByPolling, Noticed::AtTheNextSave, Noticed::AtTheClose),
                         [](const testing::TestParamInfo<Noticed>& param) {
                           switch (param.param) {
                             case Noticed::ByPolling:
                               return "ByPolling";
                             case Noticed::AtTheNextSave:
                               return "AtTheNextSave";
                             case Noticed::AtTheClose:
                               return "AtTheClose";
                           }
                           return "";
                         });

TEST_F(PackingFaults, APackingThatFailsAfterYesKeepsTheWindowAndTheEditedWorkingCopy) {
  OpenArchive(kRecords);
  UseStandIn();
  env.Set("STANDIN_EXIT", "2");
  table.SetCell(2, 2, u"Ж");
  user.answers = {Answer::Yes};

  EXPECT_FALSE(saving.FormCloseQuery());

  EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
  EXPECT_TRUE(user.saveEnabled) << "the next close asks again";
  EXPECT_EQ(ReadBytes(state.WorkFile), kEdited);
  EXPECT_EQ(Unpack(state.SourceFile), Entries(kRecords));
}

// The stand-in sleeps before it hands over to the real archiver, long enough for the close or the
// next save to find the packing still running.
class SlowPacking : public PackingFaults {
 protected:
  void SetUp() override {
    OpenArchive(kRecords);
    UseStandIn();
    env.Set("STANDIN_SLEEP_MS", "2000");
    env.Set("STANDIN_REAL", RPOVIEW_7ZZ);
  }
};

TEST_F(SlowPacking, TheCloseRemovesTheWorkingFolderOnlyAfterThePackingHasEnded) {
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  std::string archiveAtRemoval;
  platform->beforeFirstRemoval = [&] { archiveAtRemoval = ReadBytes(state.SourceFile); };

  EXPECT_TRUE(saving.FormCloseQuery());

  EXPECT_EQ(user.notices, std::vector<Text>{kPackingNotice});
  EXPECT_TRUE(user.questions.empty());
  EXPECT_TRUE(user.pauses.empty());
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
  EXPECT_EQ(UnpackBytes(archiveAtRemoval), Entries(kEdited)) << "the archive was complete when the removal began";
}

TEST_F(SlowPacking, YesAtTheCloseRemovesTheWorkingFolderOnlyAfterItsPackingHasEnded) {
  table.SetCell(2, 2, u"Ж");
  user.answers = {Answer::Yes};
  std::string archiveAtRemoval;
  platform->beforeFirstRemoval = [&] { archiveAtRemoval = ReadBytes(state.SourceFile); };

  EXPECT_TRUE(saving.FormCloseQuery());

  EXPECT_EQ(user.questions.size(), 1U);
  EXPECT_EQ(user.pauses.size(), 1U);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
  EXPECT_EQ(UnpackBytes(archiveAtRemoval), Entries(kEdited)) << "the archive was complete when the removal began";
}

TEST_F(SlowPacking, AFurtherSaveWritesTheWorkingCopyOnlyAfterThePackingHasEnded) {
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  table.SetCell(1, 1, u"S");
  user.saveEnabled = true;
  std::string archiveAtSecondWrite;
  platform->beforeWrite = [&](const Text&) { archiveAtSecondWrite = ReadBytes(state.SourceFile); };

  saving.SaveFile();
  PollUntilPackingEnds();

  EXPECT_EQ(user.notices, std::vector<Text>{kPackingNotice});
  EXPECT_TRUE(user.messages.empty());
  EXPECT_EQ(UnpackBytes(archiveAtSecondWrite), Entries(kEdited)) << "the first packing had ended";
  EXPECT_EQ(Unpack(state.SourceFile), Entries("N|\xd8\xcf\xc8|Sum\r\n1|S|10,5\r\n2|E2|\xc6\r\n"));
}

TEST_F(SlowPacking, ACancelledWaitAbandonsTheSaveAndTheClose) {
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  table.SetCell(1, 1, u"S");
  user.saveEnabled = true;
  user.cancelWaits = true;

  saving.SaveFile();
  EXPECT_EQ(ReadBytes(state.WorkFile), kEdited) << "not written while the packing may read it";
  EXPECT_FALSE(saving.FormCloseQuery());
  EXPECT_TRUE(std::filesystem::exists(NativePath(state.WorkDir)));
  EXPECT_TRUE(user.questions.empty());

  user.cancelWaits = false;
  PollUntilPackingEnds();
  EXPECT_EQ(Unpack(state.SourceFile), Entries(kEdited));
  EXPECT_TRUE(user.saveEnabled) << "the later edit is still unsaved";
}

#endif  // RPOVIEW_STANDIN
#endif  // RPOVIEW_7ZZ

}  // namespace
}  // namespace rpo::test
