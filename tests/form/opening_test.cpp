/*
 * Tests OpenRecordFile, which copies the file at state.SourcePath into a working folder under the
 * platform's Temp setting, unpacks it there with an archiver when it is a ZIP archive, and loads
 * the copy into a RecordTable while talking to the user through a FakeUserSide. OpeningTest puts
 * blanks and Cyrillic in every path and seeds the state's generator, so the working folder's name
 * is known in advance. Each test then checks the outcome, the messages, questions and panels, and
 * what is left on disk. The table of cases covers plain files, archives and failures; the other
 * fixtures check links and file modes, and run the archiver at RPOVIEW_STANDIN_ARCHIVER under
 * environment settings to see its arguments, a slow run, a cancel, a failing exit and a missing
 * program.
 */
#include "form/opening.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/exception.h"
#include "table/record_table.h"
#include "work_test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Seeds both state.Random and the fixture's own generator, which is how workDir comes out equal to
// the folder the opening creates.
constexpr std::mt19937::result_type kSeed = 1766000000;
// Put in front of the record texts below; the expected rows leave it out, so the reader must drop
// it rather than show it in the first cell.
constexpr char kBom[] = "\xEF\xBB\xBF";

// The platform of the tests: the Temp setting of the test, and a copy that can be made to fail.
class OpeningPlatform : public test::TempSettingPlatform {
 public:
  // An empty result is what the opening takes as a failed copy: the FailedCopyRemovesTheFolder
  // case expects its message and no folder left.
  std::optional<FileIdentity> TakeCopy(const Text& from, const Text& to) override {
    if (failCopy) return std::nullopt;
    return real().TakeCopy(from, to);
  }
  // Zero means the machine's own figure; a nonzero value makes the opening judge file sizes
  // against a smaller machine, as the too-large-file test does with 64 KiB.
  uint64_t PhysicalMemory() override { return memory != 0 ? memory : real().PhysicalMemory(); }
  bool failCopy = false;
  uint64_t memory = 0;
};

// Blanks and Cyrillic in every path: the Temp folder, the source's folder, the file names, the program's folder.
class OpeningTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(sources);
    // The working folder is made under this Temp folder, whose name has a blank and Cyrillic in
    // it.
    platform.setting = FromUtf8(temp.string());
    state.Random.seed(kSeed);
  }
  // The archiver is reached through programDir, so its path also holds a blank and Cyrillic.
  void UseArchiver(const fs::path& target) { state.ArchiverPath = test::LinkArchiver(programDir, target); }

  // Gives the plain file the same name the archive cases use, so workFileName is the same for both
  // kinds.
  Text PlainSource(const std::string& bytes) { return dir.Write("Исходные файлы/Данные 01.12F", bytes); }
  // A ZIP archive named like the source, holding `entry` (a path inside the archive) with `bytes`.
  Text ArchiveSource(const std::string& entry, const std::string& bytes) {
    dir.Write("упаковка/" + entry, bytes);
    // The archive is written under the record file's own name, with no .zip ending, so only its
    // content can show that it is an archive.
    test::Zip(dir.path() / "упаковка", sources / "Данные 01.12F", {entry});
    return FromUtf8((sources / "Данные 01.12F").string());
  }

  // SourceFile is the name shown to the user and SourcePath the file read; here both are the same
  // path. A limit of 1 ms forces the wait notice.
  OpenOutcome Open(const Text& source, milliseconds limit = kUnpackWaitLimit) {
    state.SourceFile = state.SourcePath = source;
    return OpenRecordFile(platform, user, state, table, limit);
  }
  // Joins each row's cells with "|" so a row compares to the line it came from; row 0 is the
  // header.
  std::vector<Text> TableRows() const {
    std::vector<Text> rows;
    for (int r = 0; r < table.RowCount(); ++r) {
      Text row;
      for (int c = 0; c < table.ColCount(); ++c) row += (c > 0 ? u"|" : u"") + Text(table.Cell(c, r));
      rows.push_back(row);
    }
    return rows;
  }
  // Replaces every {source} and {work} in an expected text, each occurrence, not just the first.
  Text Expand(Text pattern) const {
    const std::pair<const char16_t*, Text> names[] = {{u"{source}", state.SourceFile},
                                                      {u"{work}", FromUtf8(workDir.string())}};
    for (const auto& [name, value] : names) {
      const Text key = name;
      for (size_t at; (at = pattern.find(key)) != Text::npos;) pattern.replace(at, key.size(), value);
    }
    return pattern;
  }

  test::TempDir dir{"rpo open тест"};
  fs::path temp = dir.path() / "Врем енная папка";
  fs::path sources = dir.path() / "Исходные файлы";
  fs::path programDir = dir.path() / "Про грамма";
  // The folder the start-up second gives, worked out on a generator of our own.
  fs::path workDir = temp / ("Tmp" + std::to_string(std::mt19937(kSeed)() % 9999));
  OpeningPlatform platform;
  test::FakeUserSide user;
  FormState state;
  RecordTable table;
};

// Where the records lie: a plain file, or an archive entry named like the source, named otherwise,
// or inside a folder.
enum class Source { Plain, ArchiveOwnName, ArchiveOtherName, ArchiveInFolder };
// EndFolderRemoved means EndProgram with no working folder left; ErrorFolderKept means an
// Exception escapes and the folder stays.
enum class Expect { Opened, EndFolderRemoved, ErrorFolderKept };

// One row of the table: empty messages, question or error mean that none is expected.
struct OpenCase {
  const char* name = "";
  Source source = Source::Plain;
  std::string bytes{};  // the record file, or the archive's entry
  std::deque<Answer> answers{};
  Expect expect = Expect::Opened;
  // Texts with {source} and {work} for the paths.
  std::vector<Text> messages{};
  Text question{};      // empty: no question
  Text error{};         // the Exception's text
  Text workFileName{};  // the working copy's name inside the working folder
  std::vector<Text> rows{};
  Text rowPanel{};
  Text typePanel{};
  bool folderExists = false;  // the working folder exists already, with an old copy in it
  bool failCopy = false;
};

// Asked when the archive's entry has another name; it shows the source and the entry's path in the
// working folder.
const char16_t kQuestion[] =
    u"Название архива не совпадает с названием файла в архиве.\n{source} {work}/Другое имя.12F\nВсе равно открыть "
    u"файл?";
// Shown when the entry sits in a folder inside the archive, so the expected name is missing from
// the top of the working folder.
const char16_t kNotFound[] = u"Не найден файл {work}/Данные 01.12F\n Oбратитесь к разработчику!";
// Expected for every unpacking that fails, is cancelled or cannot start, and for a plain file
// whose bytes begin with "PK".
const char16_t kNotUnpacked[] = u"Не удалось распаковать архив {source}, файл не открыт.";
const char16_t kNoMapping[] = u"No mapping for the Unicode character exists in the target multi-byte code page";
const std::string kRecords = std::string(kBom) + "Заголовок|Фамилия|ШПИ\r\n1|Иванов|RA123456789RU\r\n";
const std::vector<Text> kRecordRows = {u"Заголовок|Фамилия|ШПИ", u"1|Иванов|RA123456789RU"};

// Ten records after the header, so the row-count panel must show a two-digit count.
std::string ElevenLines() {
  std::string text = "h|a|b\r\n";
  for (int i = 1; i <= 10; ++i) text += std::to_string(i) + "|x|R" + std::to_string(i) + "\r\n";
  return text;
}

// "PK" and "pk" differ only in case: just the first is taken for an archive. One line still gives
// a blank second row, and a zero-byte file ends the program with no folder.
const OpenCase kCases[] = {
    {.name = "ArchiveWithItsOwnName",
     .source = Source::ArchiveOwnName,
     .bytes = kRecords,
     .expect = Expect::Opened,
     .workFileName = u"Данные 01.12F",
     .rows = kRecordRows,
     .rowPanel = u"Всего строк: 2",
     .typePanel = u"Тип файла: архив"},
    {.name = "ArchiveWithAnotherNameYesOpensIt",
     .source = Source::ArchiveOtherName,
     .bytes = kRecords,
     .answers = {Answer::Yes},
     .expect = Expect::Opened,
     .question = kQuestion,
     .workFileName = u"Другое имя.12F",
     .rows = kRecordRows,
     .rowPanel = u"Всего строк: 2",
     .typePanel = u"Тип файла: архив"},
    {.name = "ArchiveWithAnotherNameNoEnds",
     .source = Source::ArchiveOtherName,
     .bytes = kRecords,
     .answers = {Answer::No},
     .expect = Expect::EndFolderRemoved,
     .question = kQuestion},
    {.name = "ArchiveWithTheFileInAFolderIsNotFound",
     .source = Source::ArchiveInFolder,
     .bytes = kRecords,
     .expect = Expect::EndFolderRemoved,
     .messages = {kNotFound}},
    {.name = "PlainFileBeginningWithPKIsNoArchive",
     .source = Source::Plain,
     .bytes = "PK|a|b\r\n1|2|3\r\n",
     .expect = Expect::EndFolderRemoved,
     .messages = {kNotUnpacked}},
    {.name = "PlainFileBeginningWithSmallPkIsText",
     .source = Source::Plain,
     .bytes = "pk|a|b\r\n1|2|3\r\n",
     .expect = Expect::Opened,
     .workFileName = u"Данные 01.12F",
     .rows = {u"pk|a|b", u"1|2|3"},
     .rowPanel = u"Всего строк: 2",
     .typePanel = u"Тип файла: текст"},
    {.name = "ZeroByteFileIsEmptyAndLeavesNoFolder",
     .source = Source::Plain,
     .bytes = "",
     .expect = Expect::EndFolderRemoved,
     .messages = {u"Файл {source} пустой!"}},
    {.name = "OneLineShowsAnEmptyRow",
     .source = Source::Plain,
     .bytes = "h1|h2|h3\r\n",
     .expect = Expect::Opened,
     .workFileName = u"Данные 01.12F",
     .rows = {u"h1|h2|h3", u"||"},
     .rowPanel = u"Всего строк: 2",
     .typePanel = u"Тип файла: текст"},
    {.name = "ElevenLines",
     .source = Source::Plain,
     .bytes = ElevenLines(),
     .expect = Expect::Opened,
     .workFileName = u"Данные 01.12F",
     .rows = {u"h|a|b", u"1|x|R1", u"2|x|R2", u"3|x|R3", u"4|x|R4", u"5|x|R5", u"6|x|R6", u"7|x|R7", u"8|x|R8",
              u"9|x|R9", u"10|x|R10"},
     .rowPanel = u"Всего строк: 11",
     .typePanel = u"Тип файла: текст"},
    {.name = "ExistingFolderIsUsedAndItsCopyOverwritten",
     .source = Source::Plain,
     .bytes = kRecords,
     .expect = Expect::Opened,
     .workFileName = u"Данные 01.12F",
     .rows = kRecordRows,
     .rowPanel = u"Всего строк: 2",
     .typePanel = u"Тип файла: текст",
     .folderExists = true},
    {.name = "FailedCopyRemovesTheFolder",
     .source = Source::Plain,
     .bytes = kRecords,
     .expect = Expect::EndFolderRemoved,
     .messages = {u"Не смог скопировать файл {source} в {work}\nOбратитесь к разработчику!"},
     .failCopy = true},
    {.name = "UnreadableSourceIsAnError",
     .source = Source::Plain,
     .bytes = std::string(kBom) + "\xff",
     .expect = Expect::ErrorFolderKept,
     .error = kNoMapping},
    {.name = "UnreadableWorkingCopyIsAnError",
     .source = Source::ArchiveOwnName,
     .bytes = std::string(kBom) + "\xff",
     .expect = Expect::ErrorFolderKept,
     .error = kNoMapping},
};

// gtest then prints a failing case by its name alone.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenCaseTest : public OpeningTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenCaseTest, Opens) {
  const OpenCase& c = GetParam();
  // Only the archive cases need the system archiver; plain cases run without it.
  if (c.source != Source::Plain && !test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
  UseArchiver(test::SystemArchiver());
  Text source;
  switch (c.source) {
    case Source::Plain:
      source = PlainSource(c.bytes);
      break;
    case Source::ArchiveOwnName:
      source = ArchiveSource("Данные 01.12F", c.bytes);
      break;
    case Source::ArchiveOtherName:
      source = ArchiveSource("Другое имя.12F", c.bytes);
      break;
    case Source::ArchiveInFolder:
      source = ArchiveSource("папка/Данные 01.12F", c.bytes);
      break;
  }
  // Read before opening, to show afterwards that the source was never written.
  const std::string sourceBytes = test::ReadBytes(source);
  if (c.folderExists) {
    fs::create_directories(workDir);
    // Longer than the new copy, so a copy that failed to cut the old file short would leave its
    // tail and fail the comparison below.
    std::ofstream(workDir / "Данные 01.12F", std::ios::binary)
        << "старая копия, длиннее новой " + std::string(200, 'x');
  }
  platform.failCopy = c.failCopy;
  user.answers = c.answers;

  // Stays EndProgram when an Exception is thrown, so error cases run the not-opened checks.
  OpenOutcome outcome = OpenOutcome::EndProgram;
  try {
    outcome = Open(source);
    EXPECT_EQ(c.error, u"") << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), c.error);
  }

  std::vector<Text> messages;
  for (const Text& m : c.messages) messages.push_back(Expand(m));
  EXPECT_EQ(user.messages, messages);
  if (c.question.empty()) {
    EXPECT_TRUE(user.questions.empty());
  } else {
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, Expand(c.question));
    EXPECT_EQ(user.questions[0].caption, u"Внимание!");
    EXPECT_EQ(user.questions[0].buttons, Buttons::YesNo);
  }
  EXPECT_EQ(state.WorkDir, FromUtf8(workDir.string()));
  // Only EndFolderRemoved removes the folder; after an error it is kept.
  EXPECT_EQ(fs::is_directory(workDir), c.expect != Expect::EndFolderRemoved);
  // The source is only ever read.
  EXPECT_EQ(test::ReadBytes(source), sourceBytes);

  if (c.expect != Expect::Opened) {
    EXPECT_EQ(outcome, OpenOutcome::EndProgram);
    // A table that was never loaded keeps a single column.
    EXPECT_EQ(table.ColCount(), 1);
    return;
  }
  EXPECT_EQ(outcome, OpenOutcome::Opened);
  EXPECT_EQ(state.WorkFile, FromUtf8((workDir / ToUtf8(c.workFileName)).string()));
  // Only a plain copy equals its source byte for byte; an archive's working file is the unpacked
  // entry.
  if (c.source == Source::Plain) {
    EXPECT_EQ(test::ReadBytes(state.WorkFile), sourceBytes);
  }
  EXPECT_EQ(TableRows(), c.rows);
  EXPECT_EQ(user.panels[0], c.rowPanel);
  EXPECT_EQ(user.panels[1], u"Тек. строка: 2");
  EXPECT_EQ(user.panels[2], c.typePanel);
  EXPECT_EQ(state.IsArchive, c.typePanel == u"Тип файла: архив");
}

// Each case's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(Cases, OpenCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OpenCase>& p) { return std::string(p.param.name); });

// The file opened is the file saved: its links followed once, its identity kept with the copy, and an
// archive's own copy kept in the working folder for the saves to pack into.
class OpenedFileTest : public OpeningTest {
 protected:
  void SetUp() override {
    OpeningTest::SetUp();
    if (!test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
    UseArchiver(test::SystemArchiver());
  }
  // symlink_status, so a link is judged by its own mode and not its target's.
  static fs::perms Mode(const fs::path& path) { return fs::symlink_status(path).permissions(); }
};

TEST_F(OpenedFileTest, APlainFileIsTakenFromTheEndOfItsLinksWithItsIdentity) {
  const Text real = PlainSource(kRecords);
  // The link sits outside the sources folder; the opening must follow it and record the real file
  // as SourcePath.
  fs::create_symlink(test::NativePath(real), dir.path() / "ссылка.12F");
  ASSERT_EQ(Open(FromUtf8((dir.path() / "ссылка.12F").string())), OpenOutcome::Opened);
  EXPECT_EQ(state.SourcePath, real);
  EXPECT_EQ(state.SourceIdentity, platform.IdentityOf(real));
  EXPECT_TRUE(state.SourceIdentity.exists);
  EXPECT_EQ(state.ArchiveCopy, u"");
  EXPECT_EQ(test::ReadBytes(state.WorkFile), kRecords);
  // The working copy is left readable and writable by its owner only.
  EXPECT_EQ(Mode(test::NativePath(state.WorkFile)), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(OpenedFileTest, AnArchiveIsUnpackedFromItsOwnCopyAndEveryCopyIsPrivate) {
  const Text archive = ArchiveSource("Данные 01.12F", kRecords);
  const std::string archiveBytes = test::ReadBytes(archive);
  ASSERT_EQ(Open(archive), OpenOutcome::Opened);
  // The archive's own copy lives in ".rpoview-archive" inside the working folder, and the saves
  // pack into it.
  EXPECT_EQ(state.ArchiveCopy, FromUtf8((workDir / ".rpoview-archive" / "Данные 01.12F").string()));
  EXPECT_EQ(test::ReadBytes(state.ArchiveCopy), archiveBytes);
  EXPECT_EQ(state.SourceIdentity, platform.IdentityOf(archive));
  const auto own = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(Mode(test::NativePath(state.WorkFile)), own) << "unpacked with the mode stored in the archive";
  EXPECT_EQ(Mode(test::NativePath(state.ArchiveCopy)), own);
  EXPECT_EQ(Mode(workDir / ".rpoview-archive"), fs::perms::owner_all);
  EXPECT_EQ(TableRows(), kRecordRows);
}

// An entry may not take the place of the copy that the saves would pack into.
TEST_F(OpenedFileTest, AnArchiveWhoseEntryOverwritesItsCopyIsNotOpened) {
  // The entry's path inside the archive is the path of that copy, so unpacking would write over
  // it; the opening must refuse it and remove the folder.
  const Text archive = ArchiveSource(".rpoview-archive/Данные 01.12F", "PK\x03\x04 what an attacker packs");
  ASSERT_EQ(Open(archive), OpenOutcome::EndProgram);
  EXPECT_EQ(user.messages, std::vector<Text>{Expand(kNotUnpacked)});
  EXPECT_FALSE(fs::exists(workDir));
}

// The reader names the working copy it read; the user is told the file by the name it was opened with.
TEST_F(OpenedFileTest, AFileTooLargeForTheMachineIsNamedAsTheUserNamedIt) {
  std::string big = "N|ID|Sum\r\n";
  while (big.size() < 200000) big += "1|RA123456789RU|10\r\n";
  // Roughly 200,000 bytes of records against a machine said to have 64 KiB.
  platform.memory = 64 << 10;
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "plain file");
    // Removes the last round's source, so each round makes its own file.
    fs::remove(sources / "Данные 01.12F");
    const Text source = archive ? ArchiveSource("Данные 01.12F", big) : PlainSource(big);
    // The archive itself is small: only its unpacked copy is too large.
    if (archive) {
      ASSERT_LT(test::ReadBytes(source).size(), size_t{16} << 10);
    }
    const Text archiver = state.ArchiverPath;
    // A fresh state for each round, keeping the archiver and reseeding, so the same workDir is
    // used again.
    state = FormState();
    state.ArchiverPath = archiver;
    state.Random.seed(kSeed);
    // A name that differs from SourcePath; the error must show this one, not the working copy's
    // path.
    state.SourceFile = u"Исходные файлы/Данные 01.12F";
    state.SourcePath = source;
    try {
      const OpenOutcome outcome = OpenRecordFile(platform, user, state, table);
      ADD_FAILURE() << "no error; " << (outcome == OpenOutcome::Opened ? "opened" : "ended")
                    << (user.messages.empty() ? "" : ": " + ToUtf8(user.messages.back()));
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Файл Исходные файлы/Данные 01.12F слишком велик: для него не хватит памяти.");
    }
    // The lock is released before the folder is removed, so the next round can make it again.
    state.WorkDirLock.reset();
    fs::remove_all(workDir);
  }
}

// What the real archiver cannot show, through the stand-in: the argument list it receives, a run that
// outlasts the wait, a start that fails.
class StandinOpeningTest : public OpeningTest {
 protected:
  void SetUp() override {
    OpeningTest::SetUp();
    if (!test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
    UseArchiver(RPOVIEW_STANDIN_ARCHIVER);
    // The archiver at RPOVIEW_STANDIN_ARCHIVER logs its arguments to STANDIN_LOG and passes its
    // work on to the archiver named by STANDIN_REAL.
    env.Set("STANDIN_LOG", log.string());
    env.Set("STANDIN_REAL", test::SystemArchiver().string());
    source = ArchiveSource("Данные 01.12F", kRecords);
  }

  fs::path log = dir.path() / "журнал.txt";
  test::StandinSettings env;
  Text source;
};

// The log holds one argument per line, so a path with blanks showing up whole means it was passed
// as one argument.
TEST_F(StandinOpeningTest, ArchiverReceivesEachPathAsOneArgument) {
  EXPECT_EQ(Open(source), OpenOutcome::Opened);
  // The archiver unpacks the archive's own copy in the working folder, never the user's file.
  EXPECT_EQ(test::ReadBytes(log), "x\n-y\n-spd\n-prpoview-has-no-password\n" + workDir.string() +
                                      "/.rpoview-archive/Данные 01.12F\n-o" + workDir.string() + "\n--\n");
  EXPECT_EQ(TableRows(), kRecordRows);
}

TEST_F(StandinOpeningTest, SlowUnpackingIsWaitedForBehindTheNotice) {
  // A run of 1000 ms against a 1 ms limit makes the opening show its notice and keep waiting.
  env.Set("STANDIN_SLEEP_MS", "1000");
  EXPECT_EQ(Open(source, milliseconds(1)), OpenOutcome::Opened);
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  EXPECT_EQ(TableRows(), kRecordRows);
}

// A cancelled, failed or unstarted unpacking may leave a part of the file behind: it is never opened.
TEST_F(StandinOpeningTest, CancelledUnpackingOpensNothing) {
  env.Set("STANDIN_SLEEP_MS", "600000");
  // The user side cancels the wait, so the 600000 ms run is never waited out.
  user.cancelWaits = true;
  EXPECT_EQ(Open(source, milliseconds(1)), OpenOutcome::EndProgram);
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  EXPECT_EQ(user.messages, std::vector<Text>{Expand(kNotUnpacked)});
  EXPECT_FALSE(fs::exists(workDir));
  EXPECT_EQ(table.ColCount(), 1);
}

TEST_F(StandinOpeningTest, UnpackingThatEndsWithAnErrorOpensNothingEvenWhenItLeftTheFile) {
  // With no archiver to pass the work on to, nothing is unpacked, and the exit status is 2.
  env.Set("STANDIN_REAL", "");
  // The stand-in unpacks nothing and fails; a copy of the expected name lies there from an earlier run.
  env.Set("STANDIN_EXIT", "2");
  fs::create_directories(workDir);
  std::ofstream(workDir / "Данные 01.12F", std::ios::binary) << "h|a\r\n1|2\r\n";
  EXPECT_EQ(Open(source), OpenOutcome::EndProgram);
  EXPECT_EQ(user.messages, std::vector<Text>{Expand(kNotUnpacked)});
  EXPECT_FALSE(fs::exists(workDir));
  EXPECT_EQ(table.ColCount(), 1);
}

TEST_F(StandinOpeningTest, ArchiverThatCannotStartIsReportedAndOpensNothing) {
  // No file exists at this path, so the archiver cannot start; a general message comes first, then
  // kNotUnpacked.
  state.ArchiverPath = FromUtf8((programDir / "пропал 7zz").string());
  EXPECT_EQ(Open(source), OpenOutcome::EndProgram);
  EXPECT_EQ(user.messages, (std::vector<Text>{u"Чета гдето не так!!!", Expand(kNotUnpacked)}));
  EXPECT_FALSE(fs::exists(workDir));
}

}  // namespace
}  // namespace rpo
