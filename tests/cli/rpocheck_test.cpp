// The program in process: its statuses, what goes to standard output and error, the progress line, a
// stop with Ctrl+C.
#include "cli/rpocheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_console.h"
#include "check/check_test_support.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::U8Path;

class RpocheckTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ProvideArchiver(program);
    fs::create_directories(temp);
  }
  int Run(const std::vector<Text>& args, const std::function<bool()>& stopped = {}, RunSettings settings = {}) {
    return RunRpocheck(platform, console, args, stopped, settings);
  }
  Text Write(const std::string& name, std::string_view bytes) {
    test::WriteFile(files / U8Path(name), bytes);
    return PathText(files / U8Path(name));
  }

  test::TempDir dir{"rpocheck run"};
  fs::path program = dir.path() / U8Path("про грамма");
  fs::path temp = dir.path() / U8Path("Врем енные");
  fs::path files = dir.path() / U8Path("Файлы РПО");
  test::ProgramPlatform platform{program, temp};
  test::CaptureConsole console;
  const std::string clean = "N|Date|ID\r\n1|01.01|RR473124829GB\r\n2|01.01|14001293402154\r\n";
  const std::string faulty = "N|Date|ID\r\n1|01.01|RR473124820GB\r\n";
};

TEST_F(RpocheckTest, NothingFoundIsStatusZero) {
  const Text a = Write("A.12F", clean);
  EXPECT_EQ(Run({a}), 0);
  EXPECT_EQ(console.err, "");
  EXPECT_EQ(console.out.substr(console.out.rfind("Итого")), "Итого: файлов 1, записей 2, замечаний 0.\n");
}

TEST_F(RpocheckTest, AFindingIsStatusOne) {
  const Text a = Write("A.12F", faulty);
  EXPECT_EQ(Run({u"--format=csv", a}), 1);
  EXPECT_EQ(console.err, "");
  EXPECT_EQ(console.out, "file,line,identifier,kind,detail\n" + ToUtf8(a) +
                             ",2,RR473124820GB,check-digit,\"стоит 0, а должна быть 9\"\n");
}

TEST_F(RpocheckTest, AWarningAloneIsStatusOne) {
  const Text a = Write("A.12F", "N|Date|ID\r\n1|01.01|QZ287043775IN\r\n");
  EXPECT_EQ(Run({a}), 1);
}

TEST_F(RpocheckTest, AFileThatCannotBeReadIsToldAndTheOthersAreStillChecked) {
  const Text a = Write("A.12F", faulty);
  const Text missing = PathText(files / "нет.12F");
  const Text empty = Write("Пустой.12F", "");
  const Text b = Write("B.12F", clean);
  EXPECT_EQ(Run({a, missing, empty, b, u"--format=json"}), 2);
  EXPECT_EQ(console.err, ToUtf8(u"Файл " + missing + u" не найден\nФайл " + empty + u" пустой!\n"));
  // JSON doubles the backslashes of a Windows path.
  std::string name = ToUtf8(b);
  for (size_t at = 0; (at = name.find('\\', at)) != std::string::npos; at += 2) name.insert(at, 1, '\\');
  EXPECT_NE(console.out.find("\"file\": \"" + name + "\", \"read\": true, \"records\": 2"), std::string::npos);
  EXPECT_NE(console.out.find("\"kind\": \"check-digit\""), std::string::npos);
}

TEST_F(RpocheckTest, AnArchiveThatCannotBeUnpackedIsToldInTheWindowsWordsAndLeavesNoWorkingFolder) {
  std::ifstream in(test::Fixture("SECRET.13F"), std::ios::binary);
  const Text secret = Write("Секрет.13F", std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_EQ(Run({secret}), 2);
  EXPECT_EQ(console.err, ToUtf8(u"Не удалось распаковать архив " + secret + u", файл не открыт.\n"));
  EXPECT_EQ(test::Contents(temp), std::vector<std::string>{});
}

TEST_F(RpocheckTest, TheReadersErrorGetsTheFullStopOfTheErrorDisplay) {
  const Text a = Write("A.12F", "\xEF\xBB\xBFN|ID\r\n1|\xC0\r\n");
  EXPECT_EQ(Run({a}), 2);
  EXPECT_EQ(console.err, "No mapping for the Unicode character exists in the target multi-byte code page.\n");
}

TEST_F(RpocheckTest, UsageErrorsAreStatusTwoWithAHint) {
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(console.out, "");
  EXPECT_EQ(console.err,
            "rpocheck: не названо ни одного файла\n"
            "Использование: rpocheck [--format=text|csv|json] ФАЙЛ... (подробнее: rpocheck --help)\n");
}

TEST_F(RpocheckTest, HelpIsStatusZero) {
  EXPECT_EQ(Run({u"--help", u"A.12F"}), 0);
  EXPECT_EQ(console.err, "");
  EXPECT_EQ(console.out.substr(0, console.out.find('\n')), "Использование: rpocheck [--format=text|csv|json] ФАЙЛ...");
  EXPECT_NE(console.out.find("Код завершения: 0 — замечаний нет, 1 — есть замечания (и предупреждения),\n2 — какой-то "
                             "файл не удалось прочитать или параметры неверны.\n"),
            std::string::npos);
}

TEST_F(RpocheckTest, AFolderWithoutRecordFilesIsStatusTwo) {
  fs::create_directories(files / "empty");
  const Text folder = PathText(files / "empty");
  EXPECT_EQ(Run({folder}), 2);
  EXPECT_EQ(console.err, ToUtf8(u"В папке " + folder + u" нет файлов РПО (*.00F … *.99F)\n"));
}

TEST_F(RpocheckTest, TheProgressLineIsShownOnATerminalAndClearedAfterwards) {
  const Text a = Write("A.12F", clean);
  test::CaptureConsole terminal(true);
  RunSettings everyFile;
  everyFile.largeFile = 0;
  everyFile.moment = std::chrono::milliseconds(0);
  EXPECT_EQ(RunRpocheck(platform, terminal, {a}, {}, everyFile), 0);
  const std::string line = "\rЧтение A.12F: 100%";
  ASSERT_NE(terminal.err.find(line), std::string::npos) << terminal.err;
  // Cleared: as many blanks as the line had characters, between carriage returns.
  const std::string blank = "\r                  \r";  // 18 blanks
  EXPECT_NE(terminal.err.find(blank), std::string::npos) << terminal.err;
  EXPECT_EQ(terminal.err.back(), '\r');
}

TEST_F(RpocheckTest, NoProgressLineWhereStandardErrorIsNoTerminal) {
  const Text a = Write("A.12F", clean);
  RunSettings everyFile;
  everyFile.largeFile = 0;
  everyFile.moment = std::chrono::milliseconds(0);
  EXPECT_EQ(Run({a}, {}, everyFile), 0);
  EXPECT_EQ(console.err, "");
}

TEST_F(RpocheckTest, ALongUnpackingShowsTheWindowsNoticeOnATerminal) {
  const Text a = Write("A.13F", test::StoredZip({{"A.13F", clean}}));
  test::CaptureConsole terminal(true);
  RunSettings noWait;
  noWait.unpackWaitLimit = std::chrono::milliseconds(0);
  EXPECT_EQ(RunRpocheck(platform, terminal, {a}, {}, noWait), 0);
  EXPECT_NE(terminal.err.find("\rЖдите, идет распаковка архива..."), std::string::npos) << terminal.err;
  EXPECT_EQ(terminal.err.back(), '\r');
}

TEST_F(RpocheckTest, AStopRemovesTheWorkingFolderAndReportsNothing) {
  const Text a = Write("A.13F", test::StoredZip({{"A.13F", clean}}));
  // The user stops the run once the archive lies unpacked in the working folder.
  const auto stopped = [this] { return !test::Contents(temp).empty(); };
  EXPECT_EQ(Run({a}, stopped), kStopped);
  EXPECT_EQ(console.err, "rpocheck: проверка прервана\n");
  EXPECT_EQ(console.out, "");
  EXPECT_EQ(test::Contents(temp), std::vector<std::string>{});
}

}  // namespace
}  // namespace rpo
