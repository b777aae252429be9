// The save of an archive: the real archiver packs the table back, and a failed or slow packing loses
// nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "save_fixture.h"

namespace rpo::test {
namespace {

namespace fs = std::filesystem;

// What a folder holds, by name.
[[maybe_unused]] std::vector<std::string> FolderNames(const fs::path& folder) {
  // Lists the folder's direct entries by file name, sorted so the result does not depend on the
  // order the directory iterator yields them. The tests compare it to a one-name vector to show
  // that nothing was left beside the archive. It is used only inside the conditional blocks below,
  // hence the attribute.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef RPOVIEW_7ZZ

// A header line and two records, each ending in CRLF; kEdited differs from kRecords only in the
// last cell of the second record, the cell the tests set through SetCell(2, 2, ...).
const std::string kRecords = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|3\r\n";
const std::string kEdited = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|\xc6\r\n";

class Packing : public SaveFixture {
 protected:
  // The whole expected archive: the record file under its entry name plus the fixture's other
  // entry, which every packing must carry over unchanged.
  std::map<std::string, std::string> Entries(const std::string& record) {
    return {{"PACK.12F", record}, {kOtherEntry, kOtherBytes}};
  }
  // An archive's bytes, unpacked.
  std::map<std::string, std::string> UnpackBytes(const std::string& archive) {
    // Writes bytes captured at some earlier moment to a numbered file of their own and unpacks
    // that file, so a snapshot can be checked after the source has moved on; the counter keeps the
    // names of successive snapshots apart.
    return Unpack(dir.Write("snapshot" + std::to_string(++snapshots_) + ".zip", archive));
  }

  int snapshots_ = 0;
};

// SaveFile only starts the packing. The button is off and the packing is pending when it returns,
// and the archive is checked only after polling has seen the packing end.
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

// The notice expected when a close or a further save finds a packing still running and has to wait
// for it.
const Text kPackingNotice = u"Ждите, идет упаковка архива...";

class PackingFaults : public Packing {
 protected:
  // The single message every failed packing is expected to produce, built from the current
  // working-file and source paths.
  Text Failure() const {
    return u"Не удалось упаковать файл " + state.WorkFile + u" в архив " + state.SourceFile +
           u". Изменения не сохранены.";
  }
  void UseStandIn() { state.ArchiverPath = FromUtf8(RPOVIEW_STANDIN); }

  ScopedEnvironment env;
};

// The archiver path points into a folder that does not exist, so the failure shows inside SaveFile
// itself. Nothing is left pending, the archive is untouched and the edit survives only in the
// working copy.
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

// The three points at which a packing that ended in failure is first looked at: the timer's poll,
// a second SaveFile, or the close.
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
      // The button is switched on by hand, as after an edit, because the first save left it
      // disabled.
      user.saveEnabled = true;
      saving.SaveFile();
      // The earlier failure is reported by SaveFile itself, before any polling. The count of one
      // checked after polling shows that the new packing added no message.
      EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
      PollUntilPackingEnds();
      EXPECT_EQ(user.messages.size(), 1U);
      EXPECT_FALSE(user.saveEnabled);
      EXPECT_EQ(Unpack(state.SourceFile), Entries("N|\xd8\xcf\xc8|Sum\r\n1|S|10,5\r\n2|E2|\xc6\r\n"));
      // Returns early because this archive now holds both edits, so the closing check on the old
      // content does not apply.
      return;
    case Noticed::AtTheClose:
      // The button was disabled by the save: only the report of the failure makes the close ask.
      user.answers = {Answer::No};
      EXPECT_TRUE(saving.FormCloseQuery());
      EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
      EXPECT_EQ(user.questions.size(), 1U);
      // With No the close discards the edits, so the working folder is gone.
      EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
      break;
  }
  // Shared by the two branches that break: neither the poll nor the close repacked anything.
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
                           // Reached only for a value outside the three enumerators.
                           return "";
                         });

// Nothing is saved before the close. The close asks, Yes starts a packing that the close itself
// waits for, and the failure makes FormCloseQuery return false so the window stays open.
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

// The close comes while the first save's packing runs. It shows the notice and waits, without
// asking, since the edit is already being saved. Then it removes the working folder.
TEST_F(SlowPacking, TheCloseRemovesTheWorkingFolderOnlyAfterThePackingHasEnded) {
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  std::string archiveAtRemoval;
  // The hook fires on the first DeleteFile or RemoveDirectory the watching platform sees,
  // capturing the archive bytes at that moment.
  platform->beforeFirstRemoval = [&] { archiveAtRemoval = ReadBytes(state.SourceFile); };

  EXPECT_TRUE(saving.FormCloseQuery());

  EXPECT_EQ(user.notices, std::vector<Text>{kPackingNotice});
  EXPECT_TRUE(user.questions.empty());
  EXPECT_TRUE(user.pauses.empty());
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
  EXPECT_EQ(UnpackBytes(archiveAtRemoval), Entries(kEdited)) << "the archive was complete when the removal began";
}

// The close asks, and Yes starts the packing; here the wait shows up as one pause, not as the
// notice.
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

// A second save during the first packing has to wait before it rewrites the working copy the
// packing reads. The hook overwrites its capture on each CreateForWriting, so the value kept is
// the archive at the last write.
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
  // The final archive holds both edits, the first cell and the second record's.
  EXPECT_EQ(Unpack(state.SourceFile), Entries("N|\xd8\xcf\xc8|Sum\r\n1|S|10,5\r\n2|E2|\xc6\r\n"));
}

// With waits cancelled, the second save leaves the working copy alone and the close returns false
// without asking, keeping the working folder. The first packing still finishes with only the first
// edit.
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

// A packing that dies, however it ends, is no save: reported, the archive as it was, nothing left beside
// it, and the next save packs again. An archiver killed under some systems reports success; so does the
// stand-in here that packs nothing.
enum class Death { Killed, ReportsSuccessButPackedNothing, ItsTestFails };

class PackingThatDies : public PackingFaults, public testing::WithParamInterface<Death> {};

TEST_P(PackingThatDies, IsNoSaveAndLeavesNothingBesideTheArchive) {
  OpenArchive(kRecords);
  UseStandIn();
  // The source's bytes before the save; a dead packing has to leave them exactly as they were.
  const std::string before = ReadBytes(state.SourcePath);
  const fs::path pidFile = dir.path() / "standin.pid";
  switch (GetParam()) {
    case Death::Killed:
      env.Set("STANDIN_PID_FILE", pidFile.string());
      env.Set("STANDIN_SLEEP_MS", "600000");
      break;
    case Death::ReportsSuccessButPackedNothing:
      env.Set("STANDIN_EXIT", "0");
      break;
    case Death::ItsTestFails:
      env.Set("STANDIN_REAL", RPOVIEW_7ZZ);
      env.Set("STANDIN_TEST_EXIT", "2");
      break;
  }
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  if (GetParam() == Death::Killed) {
    for (int i = 0; i < 2000 && ReadBytes(pidFile).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(std::stoi(ReadBytes(pidFile)), SIGKILL), 0);
  }
  PollUntilPackingEnds();

  EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_EQ(ReadBytes(state.SourcePath), before);
  // Only the archive is left in the source's folder, with no packed copy or other file beside it.
  EXPECT_EQ(FolderNames(NativePath(state.SourcePath).parent_path()), std::vector<std::string>{"PACK.12F"});

  // The archiver works again: the same edits are saved.
  env.Set("STANDIN_SLEEP_MS", "");
  env.Set("STANDIN_TEST_EXIT", "");
  env.Set("STANDIN_REAL", RPOVIEW_7ZZ);
  saving.SaveFile();
  PollUntilPackingEnds();
  // Still one message, the earlier failure, so the repeated save succeeded.
  EXPECT_EQ(user.messages.size(), 1U);
  EXPECT_EQ(Unpack(state.SourceFile), Entries(kEdited));
}

INSTANTIATE_TEST_SUITE_P(Save, PackingThatDies,
                         testing::Values(Death::Killed, Death::ReportsSuccessButPackedNothing, Death::ItsTestFails),
                         [](const testing::TestParamInfo<Death>& param) {
                           switch (param.param) {
                             case Death::Killed:
                               return "Killed";
                             case Death::ReportsSuccessButPackedNothing:
                               return "ReportsSuccessButPackedNothing";
                             case Death::ItsTestFails:
                               return "ItsTestFails";
                           }
                           return "";
                         });

// The real archiver killed at random moments of the packing of a large archive: each save either reached
// the archive whole or was reported, and the archive never holds anything else.
TEST_F(PackingFaults, TheRealArchiverKilledAtAnyMomentLeavesTheOldOrTheNewArchive) {
  // A record file of at least 3 MiB (3 << 20 bytes) from a fixed-seed generator, so that a packing
  // lasts long enough for kills to land inside it.
  std::string records = "N|\xd8\xcf\xc8|Sum\r\n";
  std::mt19937 noise(7);
  while (records.size() < (size_t{3} << 20))
    records += std::to_string(noise()) + "|R" + std::to_string(noise()) + "|1\r\n";
  OpenArchive(records);
  UseStandIn();
  const fs::path pidFile = dir.path() / "standin.pid";
  env.Set("STANDIN_PID_FILE", pidFile.string());
  env.Set("STANDIN_REAL", RPOVIEW_7ZZ);

  // One whole save first: the kills below fall anywhere from its start to a little past its length.
  table.SetCell(1, 1, u"R");
  // One successful save is timed; the random kill delays below are scaled to its duration.
  const auto started = std::chrono::steady_clock::now();
  saving.SaveFile();
  PollUntilPackingEnds();
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(user.messages.empty());

  // A fresh seed each run, recorded by SCOPED_TRACE so a failing round can be replayed.
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  // The record file the archive last received whole; a round whose save failed must leave exactly
  // this.
  std::string saved = Unpack(state.SourceFile).at("PACK.12F");
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    fs::remove(pidFile);
    const Text value = u"R" + Decimal(round);
    table.SetCell(1, 1, value);
    user.saveEnabled = true;
    user.messages.clear();
    saving.SaveFile();
    for (int i = 0; i < 2000 && ReadBytes(pidFile).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The delay falls in [0, whole × 5/4] ms. For example, a whole save of 800 ms gives a modulus
    // of 1001, so delays run from 0 to 1000 ms and some kills land after the packing ended. The +1
    // keeps the modulus nonzero when whole is 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % static_cast<unsigned>(whole.count() * 5 / 4 + 1)));
    ::kill(std::stoi(ReadBytes(pidFile)), SIGKILL);
    PollUntilPackingEnds();

    const std::string now = Unpack(state.SourceFile).at("PACK.12F");
    // No message means the round's save went through: the archive must match the working copy, and
    // it becomes the new reference.
    if (user.messages.empty()) {
      EXPECT_EQ(now, ReadBytes(state.WorkFile)) << "the archive holds what was saved";
      saved = now;
    } else {
      EXPECT_EQ(user.messages, std::vector<Text>{Failure()});
      EXPECT_EQ(now, saved) << "a failed packing changed the archive";
    }
    EXPECT_EQ(FolderNames(NativePath(state.SourcePath).parent_path()), std::vector<std::string>{"PACK.12F"});
  }
}

#endif  // RPOVIEW_STANDIN
#endif  // RPOVIEW_7ZZ

}  // namespace
}  // namespace rpo::test
