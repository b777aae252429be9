// The save looks at the source before it replaces it: what someone else did to it since the open (or
// since this run's last save) is replaced only when the user says Yes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "save_fixture.h"

namespace rpo::test {
namespace {

namespace fs = std::filesystem;

// "N|ШПИ|Sum" and two records, in Windows-1251.
const std::string kRecords = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|3\r\n";
// kEdited is kRecords with the second record's last cell edited; kTheirs has another value in that
// cell, as written by the other program.
const std::string kEdited = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|\xc6\r\n";
const std::string kTheirs = "N|\xd8\xcf\xc8|Sum\r\n1|R1|10,5\r\n2|E2|7\r\n";
// The content of an unrelated file that a planted link points to; it has to come through any save
// unchanged.
const std::string kVictim = "someone else's private file\r\n";

// What another program did to the source after the open.
struct Change {
  const char* name;
  // Changes the file at `source`; `scratch` is a folder to work in. False where this system cannot.
  std::function<bool(const fs::path& source, const fs::path& scratch)> make;
  // Set for the change that deletes the source, so the test expects no file after No and has no
  // bytes of theirs to compare.
  bool removed = false;
  bool linked = false;  // the source is a link to `scratch`/victim now
};

// Lets time pass between the open and another program's write.
void WaitATick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

const Change kChanges[] = {
    {"WrittenInPlace",
     [](const fs::path& source, const fs::path&) {
       WaitATick();
       TempDir::WriteAt(source, kTheirs);
       return true;
     }},
    {"OnlyItsTimeChanged",
     [](const fs::path& source, const fs::path&) {
       // The content stays the same and only the modification time moves back one hour; the save
       // still has to ask.
       fs::last_write_time(source, fs::last_write_time(source) - std::chrono::hours(1));
       return true;
     }},
    {"ReplacedByRename",
     [](const fs::path& source, const fs::path& scratch) {
       // The new content is written elsewhere and renamed over the source, so a different file now
       // sits at the same path.
       TempDir::WriteAt(scratch / "theirs", kTheirs);
       fs::rename(scratch / "theirs", source);
       return true;
     }},
    {"Removed", [](const fs::path& source, const fs::path&) { return fs::remove(source); }, true},
    {"ReplacedByALinkToAnotherFile",
     [](const fs::path& source, const fs::path& scratch) {
       // The symlink is created in scratch and renamed over the source. It returns false where the
       // link cannot be made, and the test is then skipped.
       TempDir::WriteAt(scratch / "victim", kVictim);
       // Wine makes no links.
       std::error_code error;
       fs::create_symlink(scratch / "victim", scratch / "link", error);
       if (error) return false;
       fs::rename(scratch / "link", source);
       return true;
     },
     false, true},
};

// Lets gtest print a Change parameter by its name.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// Each case combines one change, whether the source is an archive, and the user's answer to the
// one question.
class ChangedOutside : public SaveFixture, public testing::WithParamInterface<std::tuple<Change, bool, Answer>> {
 protected:
  const Change& change() const { return std::get<0>(GetParam()); }
  bool archive() const { return std::get<1>(GetParam()); }
  Answer answer() const { return std::get<2>(GetParam()); }
  fs::path Source() const { return NativePath(state.SourcePath); }
  fs::path Scratch() const { return dir.path() / "scratch"; }

  // The record file the source holds now (an archive's entry), or nullopt when there is none.
  std::optional<std::string> Records() {
    // For an archive, the unpacked entry is returned. When the file holds no such entry, its raw
    // bytes are returned instead.
    if (!fs::exists(Source())) return std::nullopt;
    if (!archive()) return ReadBytes(Source());
#ifdef RPOVIEW_7ZZ
    const auto entries = Unpack(state.SourcePath);
    const auto it = entries.find("PACK.12F");
    if (it != entries.end()) return it->second;
#endif
    return ReadBytes(Source());
  }
  void Save() {
    saving.SaveFile();
    PollUntilPackingEnds();
  }
};

// The edit is made first and the outside change after it, so the save meets a source that differs
// from what was opened.
TEST_P(ChangedOutside, IsReplacedOnlyAfterYes) {
  if (archive()) {
#ifdef RPOVIEW_7ZZ
    OpenArchive(kRecords);
#else
    GTEST_SKIP() << "no 7zz on this system";
#endif
  } else {
    OpenPlain(kRecords);
  }
  fs::create_directories(Scratch());
  table.SetCell(2, 2, u"Ж");
  if (!change().make(Source(), Scratch())) GTEST_SKIP() << "no links on this system";
  // What the other program left, byte for byte.
  const std::optional<std::string> theirs =
      change().linked || change().removed ? std::nullopt : std::optional(ReadBytes(Source()));
  user.answers = {answer()};

  Save();

  // Exactly one question, whichever answer is scripted.
  ASSERT_EQ(user.questions.size(), 1U);
  EXPECT_EQ(user.questions[0].text,
            u"Файл " + state.SourceFile + u" был изменен другой программой после открытия.\nЗаменить его?");
  EXPECT_EQ(user.questions[0].caption, u"Внемание!");
  EXPECT_EQ(user.questions[0].buttons, Buttons::YesNo);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.errors.empty());
  if (change().linked) {
    EXPECT_EQ(ReadBytes(Scratch() / "victim"), kVictim) << "never written through the link";
  }

  if (answer() == Answer::No) {
    EXPECT_TRUE(user.saveEnabled) << "the edits are still unsaved";
    // symlink_status looks at the link itself rather than its target, so a planted link counts as
    // present after No.
    EXPECT_EQ(fs::exists(fs::symlink_status(Source())), !change().removed);
    EXPECT_EQ(fs::is_symlink(Source()), change().linked);
    if (theirs) {
      EXPECT_EQ(ReadBytes(Source()), *theirs);
    }
    return;
  }
  // Yes puts a regular file in place of the link, and the victim check above shows nothing was
  // written through it.
  EXPECT_FALSE(fs::is_symlink(Source()));
  EXPECT_EQ(Records(), kEdited);
  EXPECT_EQ(user.saveEnabled, !archive()) << "as after any save";

  // The source is this run's own now: the next save asks nothing.
  table.SetCell(1, 1, u"S");
  user.saveEnabled = true;
  Save();
  // Still only the first question: the Yes save left the source as this run's own, so the next
  // save asks nothing.
  EXPECT_EQ(user.questions.size(), 1U);
  EXPECT_EQ(Records(), "N|\xd8\xcf\xc8|Sum\r\n1|S|10,5\r\n2|E2|\xc6\r\n");
}

// Produces names such as RemovedArchiveYes from the change's name, the source kind and the answer.
std::string ChangeName(const testing::TestParamInfo<std::tuple<Change, bool, Answer>>& p) {
  return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "Archive" : "File") +
         (std::get<2>(p.param) == Answer::Yes ? "Yes" : "No");
}

INSTANTIATE_TEST_SUITE_P(Save, ChangedOutside,
                         testing::Combine(testing::ValuesIn(kChanges), testing::Bool(),
                                          testing::Values(Answer::Yes, Answer::No)),
                         ChangeName);

class Unchanged : public SaveFixture, public testing::WithParamInterface<bool> {};

// Three saves in a row, the last restoring the first value; this run's own writes must never count
// as an outside change.
TEST_P(Unchanged, ASourceAsOpenedIsSavedWithoutAQuestionAgainAndAgain) {
  if (GetParam()) {
#ifdef RPOVIEW_7ZZ
    OpenArchive(kRecords);
#else
    GTEST_SKIP() << "no 7zz on this system";
#endif
  } else {
    OpenPlain(kRecords);
  }
  for (const char16_t* value : {u"Ж", u"7", u"Ж"}) {
    table.SetCell(2, 2, value);
    user.saveEnabled = true;
    saving.SaveFile();
    PollUntilPackingEnds();
  }
  EXPECT_TRUE(user.questions.empty());
  EXPECT_TRUE(user.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Save, Unchanged, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Archive" : "File"; });

#if defined(RPOVIEW_7ZZ) && defined(RPOVIEW_STANDIN)

// The archive changes while its packing runs: the question comes when the packed copy is ready to go.
class ChangedWhilePacking : public SaveFixture, public testing::WithParamInterface<Answer> {};

TEST_P(ChangedWhilePacking, IsAskedAboutBeforeThePackedCopyReplacesIt) {
  OpenArchive(kRecords);
  ScopedEnvironment env;
  state.ArchiverPath = FromUtf8(RPOVIEW_STANDIN);
  env.Set("STANDIN_SLEEP_MS", "300");
  env.Set("STANDIN_REAL", RPOVIEW_7ZZ);
  table.SetCell(2, 2, u"Ж");
  saving.SaveFile();
  EXPECT_TRUE(user.questions.empty()) << "nothing had changed yet";
  WaitATick();
  const std::string theirs = "PK\x03\x04 another program's archive";
  TempDir::WriteAt(NativePath(state.SourcePath), theirs);
  user.answers = {GetParam()};

  PollUntilPackingEnds();

  ASSERT_EQ(user.questions.size(), 1U);
  EXPECT_EQ(user.questions[0].caption, u"Внемание!");
  EXPECT_TRUE(user.messages.empty());
  // No leaves the other program's bytes in place with the edits unsaved; Yes puts the packed
  // archive with the edit in their place.
  if (GetParam() == Answer::No) {
    EXPECT_EQ(ReadBytes(state.SourcePath), theirs);
    EXPECT_TRUE(user.saveEnabled) << "the edits are still unsaved";
  } else {
    EXPECT_EQ(Unpack(state.SourcePath).at("PACK.12F"), kEdited);
    EXPECT_FALSE(user.saveEnabled);
  }
}

INSTANTIATE_TEST_SUITE_P(Save, ChangedWhilePacking, testing::Values(Answer::Yes, Answer::No),
                         [](const testing::TestParamInfo<Answer>& p) { return p.param == Answer::Yes ? "Yes" : "No"; });

#endif

}  // namespace
}  // namespace rpo::test
