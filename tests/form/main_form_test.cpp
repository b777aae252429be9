// The window's handlers, driven through a scripted front: what each event does to the table, the
// status panels, the save button and the window.
#include "form/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_view.h"
#include "platform/exception.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using Log = std::vector<std::string>;
using test::TempDir;

class MainFormTest : public testing::Test {
 protected:
  void SetUp() override { dir.Write(ToUtf8(platform.ArchiverFileName()), ""); }

  // Starts the window on a file with these bytes.
  void Open(std::string_view bytes) {
    source = dir.Write("DATA.12F", bytes);
    ASSERT_TRUE(form.FormCreate({source}));
    ASSERT_TRUE(view.errors.empty()) << ToUtf8(view.errors[0]);
    view.log.clear();
  }
  std::string Column(int col) const {
    std::string out;
    for (int r = 1; r < form.table().RowCount(); ++r) out += ToUtf8(form.table().Cell(col, r)) + ",";
    return out;
  }

  test::TempDir dir;
  test::ProgramInFolder platform{FromUtf8(dir.path().string())};
  test::FakeView view;
  TMainForm form{platform, view};
  Text source;
};

constexpr char kRecords[] =
    "n|kind|id\r\n"
    "1|a|EE1\r\n"
    "2|b|ra2\r\n"
    "3|c|RB3\r\n"
    "4|d|CC4\r\n";

TEST_F(MainFormTest, HeaderClickSortsBehindItsNoticeAndMarksNothing) {
  Open(kRecords);
  view.row = 3;
  view.topRow = 2;

  form.StringGrid1FixedCellClick(2);

  EXPECT_EQ(Column(2), "CC4,EE1,RB3,ra2,");
  EXPECT_EQ(Column(0), "4,1,3,2,");
  // The notice is on the screen before the sort and gone after it; an open editor is closed first.
  EXPECT_EQ(view.log, (Log{"FinishEditing", "Panel4 Ждите идет сортировка...",
                           "ProcessMessages Ждите идет сортировка...", "Busy", "NotBusy", "Panel4 ", "RefreshCells"}));
  EXPECT_EQ(view.row, 3);
  EXPECT_EQ(view.topRow, 2);
  EXPECT_FALSE(view.saveEnabled);
  EXPECT_EQ(view.panels[3], u"");
}

TEST_F(MainFormTest, SearchMakesTheFirstMatchCurrentAndScrollsItToTheTop) {
  Open(kRecords);
  struct Case {
    const char* name;
    Text text;
    int rowBefore;
    Log log;
    int rowAfter;
  };
  const Case cases[] = {
      {"either case", u"R", 1, {"SetRow 2", "SetTopRow 2"}, 2},
      {"a longer prefix", u"rB", 1, {"SetRow 3", "SetTopRow 3"}, 3},
      {"already current: only scrolled", u"ee", 1, {"SetTopRow 1"}, 1},
      {"no match leaves everything", u"X", 2, {}, 2},
      {"inside the identifier is no match", u"E1", 2, {}, 2},
      {"an empty text leaves everything", u"", 2, {}, 2},
  };
  for (const Case& c : cases) {
    view.row = c.rowBefore;
    view.log.clear();
    form.SPIEditChange(c.text);
    EXPECT_EQ(view.log, c.log) << c.name;
    EXPECT_EQ(view.row, c.rowAfter) << c.name;
  }
}

TEST_F(MainFormTest, CurrentRowPanelShowsTheLineNumber) {
  Open(kRecords);
  view.row = 4;
  form.StringGrid1Click();
  EXPECT_EQ(view.panels[1], u"Тек. строка: 5");
}

TEST_F(MainFormTest, RightClickCopiesTheCellUnderThePointer) {
  Open(kRecords);
  view.row = 1;
  form.StringGrid1ContextPopup(1, 3);
  EXPECT_EQ(view.clipboard, u"c");
  form.StringGrid1ContextPopup(2, 0);
  EXPECT_EQ(view.clipboard, u"id");
  form.StringGrid1ContextPopup(-1, -1);
  EXPECT_EQ(view.clipboard, u"id");
  EXPECT_EQ(view.row, 1);

  view.clipboardFails = true;
  form.StringGrid1ContextPopup(0, 1);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], u"Cannot open clipboard: Access is denied");
}

TEST_F(MainFormTest, AnEditIsStoredRepaintsItsRowAndMarksTheFile) {
  Open(kRecords);
  form.StringGrid1SetEditText(2, 1, u"RA1");
  EXPECT_EQ(form.table().Cell(2, 1), u"RA1");
  EXPECT_EQ(view.log, Log{"RefreshRow 1"});
  EXPECT_EQ(view.panels[3], u"Изменен");
  EXPECT_TRUE(view.saveEnabled);

  // The hand-over at the editor's close, unchanged, still marks the file but repaints nothing.
  view.log.clear();
  view.saveEnabled = false;
  form.StringGrid1SetEditText(2, 1, u"RA1");
  EXPECT_TRUE(view.log.empty());
  EXPECT_TRUE(view.saveEnabled);
}

TEST_F(MainFormTest, TheEmptyWindowOfAFailedStartTakesNoEdits) {
  source = dir.Write("bad.12F", "\xEF\xBB\xBF\xC0\xAF");
  ASSERT_TRUE(form.FormCreate({source}));
  ASSERT_EQ(view.errors.size(), 1u);

  form.StringGrid1SetEditText(0, 1, u"x");

  EXPECT_EQ(form.table().Cell(0, 1), u"");
  EXPECT_FALSE(view.saveEnabled);
  EXPECT_EQ(view.panels[3], u"");
  bool canClose = true;
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(view.questions.empty());
  EXPECT_EQ(test::ReadBytes(source), "\xEF\xBB\xBF\xC0\xAF");
}

TEST_F(MainFormTest, TheSaveButtonWritesTheSourceAndAFailureGoesToTheErrorDisplay) {
  Open(kRecords);
  form.StringGrid1SetEditText(1, 4, u"dd");
  form.SpeedButton1Click();
  EXPECT_EQ(test::ReadBytes(source), "n|kind|id\r\n1|a|EE1\r\n2|b|ra2\r\n3|c|RB3\r\n4|dd|CC4\r\n");
  EXPECT_TRUE(view.saveEnabled);
  EXPECT_FALSE(view.packingTimer);

  std::filesystem::remove_all(test::NativePath(form.state().WorkDir));
  form.SpeedButton1Click();
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_NE(view.errors[0].find(form.state().WorkFile), Text::npos);
}

TEST_F(MainFormTest, TheWindowIsPlacedByItsOuterSize) {
  view.frame = {1, 20, 1, 5};
  view.screen = {800, 600};
  Open("a|b|c\r\n1234567|12|123\r\n");
  // Columns 56, 16 and 18 wide: 93 with their lines, 108 for the window, narrower than the narrowest
  // window; so 450 client pixels and the frame's 2, the table widened by the same 344. Outer height
  // 405 + 25.
  ASSERT_TRUE(view.placement.has_value());
  EXPECT_EQ(view.placement->width, 452);
  EXPECT_EQ(view.placement->tableWidth, 93 + 344);
  EXPECT_EQ(view.placement->left, 400 - 226);
  EXPECT_EQ(view.placement->top, 13);  // 300 - 430 / 1.5, truncated

  // A front that finds another frame once the window is shown places it again by the same rule.
  view.frame = {4, 30, 4, 4};
  view.placement.reset();
  form.PlaceOnScreen();
  ASSERT_TRUE(view.placement.has_value());
  EXPECT_EQ(view.placement->width, 458);
  EXPECT_EQ(view.placement->tableWidth, 93 + 350);
  EXPECT_EQ(view.placement->left, 400 - 229);
  EXPECT_EQ(view.placement->top, 7);  // 300 - 439 / 1.5, truncated
}

TEST_F(MainFormTest, TheEmptyWindowOfAFailedStartIsNeverPlacedByTheRule) {
  source = dir.Write("bad.12F", "\xEF\xBB\xBF\xC0\xAF");
  ASSERT_TRUE(form.FormCreate({source}));
  form.PlaceOnScreen();
  EXPECT_FALSE(view.placement.has_value());
}

// Whatever a front hands over as a cell's text, a record never gains a field or a line.
TEST_F(MainFormTest, AnEditNeverPutsAFieldOrLineBreakIntoACell) {
  struct Case {
    const char* name;
    Text handed;
    const char* saved;  // the first record's line as the save writes it
  };
  const Case cases[] = {
      {"a bar", u"a|x", "1|ax|EE1\r\n"},
      {"line breaks", u"\r\na\rx\n", "1|ax|EE1\r\n"},
      {"a NUL", Text(u"a\0x", 3), "1|ax|EE1\r\n"},
      {"nothing but bars", u"||", "1||EE1\r\n"},
      {"nothing to remove", u"ax", "1|ax|EE1\r\n"},
  };
  for (const Case& c : cases) {
    TempDir caseDir;
    test::ProgramInFolder casePlatform{FromUtf8(caseDir.path().string())};
    caseDir.Write(ToUtf8(casePlatform.ArchiverFileName()), "");
    test::FakeView caseView;
    TMainForm caseForm{casePlatform, caseView};
    const Text path = caseDir.Write("DATA.12F", kRecords);
    ASSERT_TRUE(caseForm.FormCreate({path})) << c.name;

    caseForm.StringGrid1SetEditText(1, 1, c.handed);
    EXPECT_TRUE(caseView.saveEnabled) << c.name;
    EXPECT_EQ(caseView.panels[3], u"Изменен") << c.name;
    caseForm.SpeedButton1Click();

    const std::string written = test::ReadBytes(path);
    const size_t second = written.find('\n') + 1;
    EXPECT_EQ(written.substr(second, written.find('\n', second) + 1 - second), c.saved) << c.name;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 5) << c.name;
  }
}

TEST_F(MainFormTest, ASortThatFailsHalfWayLeavesNeitherTheBusyCursorNorTheNotice) {
  FormOptions options;
  options.sortByColumn = [](RecordTable& table, int) {
    table.ExchangeRows(1, 2);
    throw Exception(u"Нет памяти");
  };
  TMainForm failing{platform, view, options};
  source = dir.Write("DATA.12F", kRecords);
  ASSERT_TRUE(failing.FormCreate({source}));
  view.log.clear();

  failing.StringGrid1FixedCellClick(2);

  EXPECT_EQ(view.log, (Log{"FinishEditing", "Panel4 Ждите идет сортировка...",
                           "ProcessMessages Ждите идет сортировка...", "Busy", "NotBusy", "Panel4 ", "RefreshCells"}));
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], u"Нет памяти");
  EXPECT_EQ(view.panels[4], u"");
  // The rows as they stand after the failure are what is shown.
  EXPECT_EQ(failing.table().Cell(2, 1), u"ra2");
}

TEST_F(MainFormTest, CtrlCCopiesTheCurrentCellWholeAsTheRightClickDoes) {
  const std::string longField(5000, 'x');
  Open("n|kind|id\r\n1|" + longField + "|EE1\r\n2|b|ra2\r\n");
  form.StringGrid1CopyKey(1, 1);
  EXPECT_EQ(view.clipboard, FromUtf8(longField));
  form.StringGrid1CopyKey(2, 2);
  EXPECT_EQ(view.clipboard, u"ra2");
  form.StringGrid1CopyKey(0, 0);
  EXPECT_EQ(view.clipboard, u"n");
  // Nothing is marked, nothing moves.
  EXPECT_FALSE(view.saveEnabled);
  EXPECT_TRUE(view.log.empty());

  view.clipboardFails = true;
  form.StringGrid1CopyKey(0, 1);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], u"Cannot open clipboard: Access is denied");
}

TEST_F(MainFormTest, CtrlSPressesTheSaveButtonOnlyWhileItIsEnabled) {
  Open(kRecords);
  // Nothing changed: the button is off, and the key does nothing (a save would write the working copy
  // again).
  const std::filesystem::path workFile = test::NativePath(form.state().WorkFile);
  ASSERT_TRUE(std::filesystem::remove(workFile));
  form.SaveKey();
  EXPECT_FALSE(std::filesystem::exists(workFile));
  EXPECT_TRUE(view.errors.empty());

  form.StringGrid1SetEditText(1, 2, u"bb");
  form.SaveKey();
  EXPECT_EQ(test::ReadBytes(source), "n|kind|id\r\n1|a|EE1\r\n2|bb|ra2\r\n3|c|RB3\r\n4|d|CC4\r\n");
}

TEST_F(MainFormTest, TheEndOfTheSessionDecidesTheCloseOnce) {
  Open(kRecords);
  EXPECT_FALSE(form.CloseAsks());
  form.StringGrid1SetEditText(1, 2, u"bb");
  EXPECT_TRUE(form.CloseAsks());

  // Cancel keeps the session and decides nothing: the next close asks again.
  view.answers = {Answer::Cancel};
  EXPECT_FALSE(form.SessionEndQuery());
  EXPECT_FALSE(form.CloseDecided());
  EXPECT_TRUE(std::filesystem::exists(test::NativePath(form.state().WorkDir)));

  // No lets it end; the decision is kept, and the window's own close then asks nothing.
  view.answers = {Answer::No};
  EXPECT_TRUE(form.SessionEndQuery());
  EXPECT_TRUE(form.CloseDecided());
  EXPECT_FALSE(form.CloseAsks());
  EXPECT_FALSE(std::filesystem::exists(test::NativePath(form.state().WorkDir)));
  ASSERT_EQ(view.questions.size(), 2u);
  EXPECT_EQ(view.questions[1].text, u"Файл изменен. Сохранить изменения?");

  EXPECT_TRUE(form.SessionEndQuery());
  bool canClose = false;
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(view.questions.size(), 2u);
  EXPECT_EQ(test::ReadBytes(source), kRecords);
}

}  // namespace
}  // namespace rpo
