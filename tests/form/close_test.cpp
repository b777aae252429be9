// The close decision: the question, the pause, the removal of the working folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "save_fixture.h"

namespace rpo::test {
namespace {

using std::chrono::milliseconds;

const std::string kRecords = "N|ID|Sum\r\n1|R1|10\r\n2|E2|3\r\n";
const std::string kEdited = "N|ID|Sum\r\n1|R1|10\r\n2|E2|\xc6\r\n";

struct CloseCase {
  const char* name;
  bool saveEnabled;
  std::optional<Answer> answer;  // none: no question is asked
  std::string sourceAfter;
  std::vector<milliseconds> pauses;
  bool folderKept;
  bool canClose;
};

class CloseTable : public SaveFixture, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTable, Row) {
  const auto& c = GetParam();
  OpenPlain(kRecords);
  table.SetCell(2, 2, u"Ж");
  user.saveEnabled = c.saveEnabled;
  if (c.answer) user.answers = {*c.answer};

  EXPECT_EQ(saving.FormCloseQuery(), c.canClose);

  if (c.answer) {
    ASSERT_EQ(user.questions.size(), 1U);
    EXPECT_EQ(user.questions[0].text, u"Файл изменен. Сохранить изменения?");
    EXPECT_EQ(user.questions[0].caption, u"Внемание!");
    EXPECT_EQ(user.questions[0].buttons, Buttons::YesNoCancel);
  } else {
    EXPECT_TRUE(user.questions.empty());
  }
  EXPECT_EQ(ReadBytes(state.SourceFile), c.sourceAfter);
  EXPECT_EQ(user.pauses, c.pauses);
  EXPECT_EQ(std::filesystem::exists(NativePath(state.WorkDir)), c.folderKept);
  EXPECT_EQ(user.saveEnabled, c.saveEnabled) << "the close only reads the button";
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseTable,
    testing::Values(CloseCase{"Disabled", false, std::nullopt, kRecords, {}, false, true},
                    CloseCase{"Yes", true, Answer::Yes, kEdited, {milliseconds(1000)}, false, true},
                    CloseCase{"No", true, Answer::No, kRecords, {milliseconds(1000)}, false, true},
                    CloseCase{"Cancel", true, Answer::Cancel, kRecords, {milliseconds(1000)}, true, false}),
    [](const testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

class CloseFaults : public SaveFixture {};

TEST_F(CloseFaults, AWorkingCopyThatCannotBeWrittenAbandonsTheCloseAndTheNextCloseAsksAgain) {
  OpenPlain(kRecords);
  table.SetCell(2, 2, u"Ж");
  // A folder in the working copy's place: no one, root included, can write it as a file.
  std::filesystem::remove(NativePath(state.WorkFile));
  std::filesystem::create_directory(NativePath(state.WorkFile));
  user.answers = {Answer::Yes};

  EXPECT_FALSE(saving.FormCloseQuery());

  ASSERT_EQ(user.errors.size(), 1U);
  EXPECT_NE(user.errors[0].find(state.WorkFile), Text::npos) << ToUtf8(user.errors[0]);
  EXPECT_TRUE(user.pauses.empty());
  EXPECT_TRUE(std::filesystem::exists(NativePath(state.WorkDir)));
  EXPECT_EQ(platform->removals, 0);
  EXPECT_EQ(ReadBytes(state.SourceFile), kRecords);
  EXPECT_TRUE(user.saveEnabled);

  user.answers = {Answer::No};
  EXPECT_TRUE(saving.FormCloseQuery());
  EXPECT_EQ(user.questions.size(), 2U);
  EXPECT_FALSE(std::filesystem::exists(NativePath(state.WorkDir)));
}

TEST_F(CloseFaults, ASourceThatCannotBeReplacedKeepsTheWindowAndTheEditedWorkingCopy) {
  OpenPlain(kRecords);
  std::filesystem::permissions(NativePath(state.SourceFile), std::filesystem::perms::owner_read);
  table.SetCell(2, 2, u"Ж");
  user.answers = {Answer::Yes};

  EXPECT_FALSE(saving.FormCloseQuery());

  EXPECT_EQ(user.messages, std::vector<Text>{u"Не могу сохранить файл " + state.SourceFile + u" в " + state.WorkDir +
                                             u"\n\u004F\u0431ратитесь к разработчику!"});
  EXPECT_EQ(user.pauses, std::vector<milliseconds>{milliseconds(1000)});
  EXPECT_EQ(ReadBytes(state.SourceFile), kRecords);
  EXPECT_EQ(ReadBytes(state.WorkFile), kEdited);
  EXPECT_TRUE(user.saveEnabled);
}

// Yes to the close, then No to replacing what another program left in the source: nothing is saved, and
// the window stays with its edits, so that the next close asks again.
TEST_F(CloseFaults, NoToReplacingAnotherProgramsChangeKeepsTheWindowAndItsEdits) {
  OpenPlain(kRecords);
  table.SetCell(2, 2, u"Ж");
  std::filesystem::remove(NativePath(state.SourceFile));
  user.answers = {Answer::Yes, Answer::No};

  EXPECT_FALSE(saving.FormCloseQuery());

  ASSERT_EQ(user.questions.size(), 2U);
  EXPECT_EQ(user.questions[1].text,
            u"Файл " + state.SourceFile + u" был изменен другой программой после открытия.\nЗаменить его?");
  EXPECT_EQ(user.pauses, std::vector<milliseconds>{milliseconds(1000)});
  EXPECT_FALSE(std::filesystem::exists(NativePath(state.SourceFile)));
  EXPECT_EQ(ReadBytes(state.WorkFile), kEdited);
  EXPECT_TRUE(std::filesystem::exists(NativePath(state.WorkDir)));
  EXPECT_TRUE(user.saveEnabled);
  EXPECT_TRUE(user.messages.empty());
}

TEST_F(CloseFaults, AWorkingFolderAlreadyGoneOrNeverMadeRemovesNothing) {
  for (const Text& workDir : {dir.Path("Tmp4711"), Text()}) {
    SCOPED_TRACE(workDir.empty() ? "never made" : "already gone");
    state.WorkDir = workDir;
    user.saveEnabled = false;

    EXPECT_TRUE(saving.FormCloseQuery());
    EXPECT_EQ(platform->removals, 0);
  }
}

}  // namespace
}  // namespace rpo::test
