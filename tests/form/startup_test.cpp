/*
 * Tests the main form's start-up: what the command-line arguments lead to (the archiver check,
 * file-type registration, a missing file or folder, an opened file, an error while opening), how
 * an error text gets its full stop, and the arithmetic that sizes and places the window. The
 * StartupTest fixture keeps one temporary folder that serves as the program's own folder, and
 * builds a fresh FakeView and TMainForm for each Start call. It counts the registration calls
 * through FormOptions. It classifies each start-up by FormCreate's result and by whether the view
 * logged "ShowTable".
 */
#include "form/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fake_view.h"
#include "form/main_form.h"
#include "platform/exception.h"
#include "support/delegating_platform.h"
#include "support/test_support.h"
#include "table/record_table.h"

namespace rpo {
namespace {

class StartupTest : public testing::Test {
 protected:
  // A new window's start-up with `args`.
  StartupOutcome Start(const std::vector<Text>& args) {
    // The options replace the registration with a counter that returns registrationResult, and fix
    // the clock, so that nothing depends on the real system or the time.
    FormOptions options;
    options.registerFileTypes = [this] {
      ++registrations;
      return registrationResult;
    };
    options.clockSeconds = [] { return 1234567LL; };
    // The old form is destroyed before the view it was built with is replaced, so it never
    // outlives that view.
    form.reset();
    view = std::make_unique<test::FakeView>();
    form = std::make_unique<TMainForm>(platform, *view, options);
    // A false result from FormCreate ends the run; otherwise the window runs, with a table only if
    // the view was told to show one.
    if (!form->FormCreate(args)) return StartupOutcome::End;
    const bool shown = std::find(view->log.begin(), view->log.end(), "ShowTable") != view->log.end();
    return shown ? StartupOutcome::Opened : StartupOutcome::EmptyRun;
  }
  // The path as the caption shows it (Windows gives long names in their short form).
  Text ShortForm(const Text& path) {
    const Text shortPath = platform.ShortPath(path);
    // An empty short path means the platform has no short form, so the path is shown as it is.
    return shortPath.empty() ? path : shortPath;
  }
  // The archiver's file beside the program: "7zz" on Linux, "7zg.exe" on Windows.
  void AddArchiver() { dir.Write(ToUtf8(platform.ArchiverFileName()), ""); }
  const FormState& state() const { return form->state(); }
  const RecordTable& table() const { return form->table(); }

  test::TempDir dir;
  // The program is placed in the temporary folder, so the archiver is looked for there; the
  // message expected by MissingArchiverEndsEveryRoadWithItsMessage is built from the same folder
  // and separator.
  test::ProgramInFolder platform{FromUtf8(dir.path().string())};
  std::unique_ptr<test::FakeView> view;
  std::unique_ptr<TMainForm> form;
  int registrations = 0;
  bool registrationResult = true;
};

// The parts are joined with one blank and the result is trimmed at both ends, so {" a", "b\t"}
// gives "a b", and all-blank parts give an empty text.
TEST(JoinArguments, JoinsWithSingleBlanksAndTrims) {
  EXPECT_EQ(JoinArguments({}), u"");
  EXPECT_EQ(JoinArguments({u"  ", u""}), u"");
  EXPECT_EQ(JoinArguments({u"C:\\My", u"Files\\A.12F"}), u"C:\\My Files\\A.12F");
  EXPECT_EQ(JoinArguments({u" a", u"b\t"}), u"a b");
}

// The archiver check comes first: a real file, no argument and a missing path all end with the
// same message, with no registration and the table left at its single empty column.
TEST_F(StartupTest, MissingArchiverEndsEveryRoadWithItsMessage) {
  const Text file = dir.Write("A.12F", "h|x\r\n1|2\r\n");
  // Each pass calls Start again, which builds a new view, so the single message checked is the one
  // from this pass.
  for (const auto& args : std::vector<std::vector<Text>>{{file}, {}, {u"/nonexistent"}}) {
    EXPECT_EQ(Start(args), StartupOutcome::End);
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0], u"Не найден файл " + FromUtf8(dir.path().string()) + platform.Separator() +
                                     platform.ArchiverFileName() + u"\n Переустановите программу!");
  }
  EXPECT_EQ(registrations, 0);
  EXPECT_EQ(table().ColCount(), 1);
}

TEST_F(StartupTest, NoArgumentRegistersAndReports) {
  AddArchiver();
  // An argument of blanks alone joins to an empty text and counts as no argument, which triggers
  // the registration and its message.
  EXPECT_EQ(Start({u"   "}), StartupOutcome::End);
  EXPECT_EQ(registrations, 1);
  ASSERT_EQ(view->messages.size(), 1u);
  EXPECT_EQ(view->messages[0],
            u"Расшерения файлов(00F-99F) зарегестрированны!\nДля запуска прогрммы в рабочем режиме необходимо указать "
            u"в качестве параметра файл РПО.");

  // When the registration reports failure, the run still ends, but without the message.
  registrationResult = false;
  EXPECT_EQ(Start({}), StartupOutcome::End);
  EXPECT_TRUE(view->messages.empty());
}

TEST_F(StartupTest, MissingFileAndFolderAreNotFound) {
  AddArchiver();
  const Text folder = FromUtf8(dir.path().string());
  // A missing file and an existing folder both give the same not-found message, so a folder is not
  // taken for a file.
  for (const Text& path : {Text(u"/no/such/file.12F"), folder}) {
    EXPECT_EQ(Start({path}), StartupOutcome::End);
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0], u"Файл " + path + u" не найден");
  }
  // Two blanks in a row come back as one, so such a path is not found.
  dir.Write("a  b.12F", "h\r\n");
  EXPECT_EQ(Start({dir.Path("a"), u"b.12F"}), StartupOutcome::End);
}

TEST_F(StartupTest, OpeningFillsTheTableAndTheCaption) {
  AddArchiver();
  const Text file = dir.Write("my file.12F", "h1|h2|h3\r\n1|2|3\r\n4|5|6\r\n");
  // The two arguments join into "…/my file.12F", so a path split at its single blank by the shell
  // opens as one file.
  EXPECT_EQ(Start({dir.Path("my"), u"file.12F"}), StartupOutcome::Opened);
  EXPECT_EQ(view->caption, u"Просмотровщик файлов РПО 2.0.0.4 " + ShortForm(file));
  EXPECT_EQ(state().SourceFile, file);
  EXPECT_EQ(state().ColorR, 0xFFEBD7u);
  EXPECT_EQ(state().ColorEC, 0xC3FFC3u);
  EXPECT_EQ(table().ColCount(), 3);
  EXPECT_EQ(table().RowCount(), 3);
  // The first three status panels show the row count (the header plus two records makes 3), the
  // current row and the file type.
  EXPECT_EQ(view->panels[0], u"Всего строк: 3");
  EXPECT_EQ(view->panels[1], u"Тек. строка: 2");
  EXPECT_EQ(view->panels[2], u"Тип файла: текст");
}

TEST_F(StartupTest, AnErrorInsideTheStartupIsShownAndTheWindowRunsEmpty) {
  AddArchiver();
  // A UTF-8 byte-order mark followed by a byte that is not valid UTF-8 makes the decoding fail
  // inside the start-up.
  const Text file = dir.Write("bad.12F", "\xEF\xBB\xBF\xff");
  EXPECT_EQ(Start({file}), StartupOutcome::EmptyRun);
  ASSERT_EQ(view->errors.size(), 1u);
  EXPECT_EQ(view->errors[0], u"No mapping for the Unicode character exists in the target multi-byte code page");
  // The raw error text has no full stop; the text as shown gets one added.
  EXPECT_EQ(ErrorDisplayText(view->errors[0]).back(), u'.');
  EXPECT_EQ(table().ColCount(), 1);
  EXPECT_EQ(view->caption, u"Просмотровщик файлов РПО 2.0.0.4 " + ShortForm(file));
  // After the error the window runs empty: the caption names the file, but no placement is set.
  EXPECT_FALSE(view->placement.has_value());
}

// Per the cases: "abc" gains a full stop, text already ending in "." or "!" is left as it is, and
// an empty text stays empty.
TEST(ErrorDisplayText, AddsAFullStopOnlyAfterCharactersAboveIt) {
  EXPECT_EQ(ErrorDisplayText(u"abc"), u"abc.");
  EXPECT_EQ(ErrorDisplayText(u"abc."), u"abc.");
  EXPECT_EQ(ErrorDisplayText(u"abc!"), u"abc!");
  EXPECT_EQ(ErrorDisplayText(u"папка /tmp/Tmp1"), u"папка /tmp/Tmp1.");
  EXPECT_EQ(ErrorDisplayText(u""), u"");
}

TEST(PlaceWindow, WorkedExampleAndEdges) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int screenW, screenH, outerH, frameW;
    WindowPlacement expected;
  };
  // The narrowest window: 450 client pixels, the status panels up to the changed mark (120 + 120 + 110
  // + 50) and the last panel's 50 beside it, wider than the top bar (the save button ends at 337).
  const std::vector<int> wide = {250, 184};  // 436 + 15
  // Worked example: the widths 200+148+120+100 = 568, plus one per column, give a table of 572 and
  // a window of 572+15 = 587, and the left edge is (1920−587)/2 rounded up to 667. A window
  // narrower than 450 is widened to 450 and the table to 435; for example, {433} gives 434+15 =
  // 449, which is raised. A frame of 2 adds 2 to both. A window wider than the screen is cut to
  // the screen's width and placed at left 0.
  const Case cases[] = {
      {"worked example", {200, 148, 120, 100}, 1920, 1080, 444, 0, {587, 572, 667, 244}},
      {"taller window truncates", {200, 148, 120, 100}, 1920, 1080, 445, 0, {587, 572, 667, 243}},
      {"wider than the screen", {1000, 1000}, 1280, 1024, 444, 0, {1280, 2002 - 737, 0, 216}},
      {"wider than the screen with a frame", {1000, 1000}, 1280, 1024, 430, 2, {1280, 2002 - 737, 0, 225}},
      {"low screen gives a negative top", wide, 800, 500, 444, 0, {451, 436, 175, -46}},
      // Narrower columns widen the window to the narrowest one, plus the frame, and the table with it.
      {"narrow columns", {60, 48, 120, 100}, 1920, 1080, 444, 0, {450, 435, 735, 244}},
      {"narrow columns with a frame", {60, 48, 120}, 1280, 1024, 430, 2, {452, 437, 414, 225}},
      {"a header-only file", {10}, 1280, 1024, 430, 2, {452, 437, 414, 225}},
      {"exactly the narrowest window", {434}, 1920, 1080, 444, 0, {450, 435, 735, 244}},
      {"one pixel narrower", {433}, 1920, 1080, 444, 0, {450, 435, 735, 244}},
      {"the former narrowest, the top bar's", {329}, 1920, 1080, 444, 0, {450, 435, 735, 244}},
      {"the screen still limits", {10}, 300, 400, 430, 2, {300, 285, 0, -86}},
  };
  for (const auto& c : cases) {
    // PlaceWindow takes the column widths, the screen size, the window's outer height and the
    // frame width, and returns the window width, the table width, and the left and top positions.
    const WindowPlacement p = PlaceWindow(c.widths, c.screenW, c.screenH, c.outerH, c.frameW);
    EXPECT_EQ(p.width, c.expected.width) << c.name;
    EXPECT_EQ(p.tableWidth, c.expected.tableWidth) << c.name;
    EXPECT_EQ(p.left, c.expected.left) << c.name;
    EXPECT_EQ(p.top, c.expected.top) << c.name;
  }
}

}  // namespace
}  // namespace rpo
