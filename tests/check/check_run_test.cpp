#include "check/check_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "check/ansi_coverage.h"
#include "check/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

// A finding as the tests write it down.
struct Seen {
  uint32_t file;
  uint32_t line;
  std::string kind;
  std::string identifier;
  std::string detail;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.file << ", " << s.line << ", " << s.kind << ", \"" << s.identifier << "\", \"" << s.detail
            << "\"}";
}

class CheckRunTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform = CreateSystemPlatform().release();
    ansi = new AnsiCoverage(*platform);
  }
  static void TearDownTestSuite() {
    delete ansi;
    delete platform;
  }

  static RecordSource Source(const std::vector<Text>& lines) {
    Text text;
    for (const Text& line : lines) text += line + u"\r\n";
    return RecordSource::FromText(text);
  }

  static std::vector<Seen> Findings(const CheckRun& run) {
    std::vector<Seen> seen;
    for (const Finding& f : run.findings()) {
      seen.push_back({f.file, f.line, ToUtf8(KindCode(f.kind)), ToUtf8(run.Identifier(f)), ToUtf8(run.Detail(f))});
    }
    return seen;
  }

  static Platform* platform;
  static AnsiCoverage* ansi;
};

Platform* CheckRunTest::platform = nullptr;
AnsiCoverage* CheckRunTest::ansi = nullptr;

TEST_F(CheckRunTest, ReportsEveryKindOfFaultWithItsLineAndReason) {
  CheckRun run(*ansi);
  run.AddFile(u"A.12F", Source({
                            u"№|Дата|ШПИ|Вид",
                            u"1|01.01|RR473124829GB|a",
                            u"2|01.01|RR473124820GB|a",
                            u"3|01.01||a",
                            u"4|01.01",
                            u"5|01.01|rr473124829gb|a",
                            u"6|01.01|RР287043775IN|a",
                            u"7|01.01|QZ287043775IN|a",
                            u"8|01.01|14001293402154|a|x",
                            u"9|01.01|62009147017544|ā€",
                            u"10|01.01|RR473124829GB|a",
                        }));
  run.Finish();
  const std::vector<Seen> expected = {
      {0, 2, "duplicate", "RR473124829GB", "встречается 2 раза, ещё: строка 11"},
      {0, 3, "check-digit", "RR473124820GB", "стоит 0, а должна быть 9"},
      {0, 4, "empty", "", "третье поле записи пусто"},
      {0, 5, "empty", "", "в записи нет третьего поля"},
      {0, 6, "format", "rr473124829gb", "знак 1 «r» вместо латинской заглавной буквы"},
      {0, 7, "cyrillic", "RР287043775IN", "знак 2 — кириллическая «Р» вместо латинской P"},
      {0, 8, "service", "QZ287043775IN", "служебные буквы QZ вне известных диапазонов"},
      {0, 9, "extra-fields", "14001293402154", "полей 5, в заголовке 4: лишние при сохранении пропадут"},
      {0, 10, "not-ansi", "62009147017544", "«ā» — нет в кодовой странице: при сохранении будут заменены"},
      {0, 11, "duplicate", "RR473124829GB", "встречается 2 раза, ещё: строка 2"},
  };
  EXPECT_EQ(Findings(run), expected);
  EXPECT_TRUE(run.AnyFinding());
  EXPECT_FALSE(run.AnyUnread());
}

TEST_F(CheckRunTest, CountsRecordsByKind) {
  CheckRun run(*ansi);
  run.AddFile(u"A.12F", Source({
                            u"h0|h1|h2|h3",
                            u"1||RR473124829GB",               // international R
                            u"2||RA123456710RU|x|y",           // international R, extra fields
                            u"3||EA000000005RU",               // international E
                            u"4||СP999999995CN",               // international C (Cyrillic С)
                            u"5||14001293402154",              // domestic
                            u"6||14001293402155",              // domestic, wrong digit
                            u"7||",                            // empty
                            u"",                               // empty (no third field)
                            u"9||14001293402",                 // neither
                            u"10||14001293402154|\U0001F600",  // domestic, a character outside the code page
                        }));
  run.Finish();
  ASSERT_EQ(run.files().size(), 1u);
  const FileReport& report = run.files()[0];
  EXPECT_TRUE(report.read);
  EXPECT_EQ(report.name, u"A.12F");
  const FileCounts& c = report.counts;
  EXPECT_EQ(c.records, 10u);
  EXPECT_EQ(c.international, 4u);
  EXPECT_EQ(c.byFirstLetter['R' - 'A'], 2u);
  EXPECT_EQ(c.byFirstLetter['E' - 'A'], 1u);
  EXPECT_EQ(c.byFirstLetter['C' - 'A'], 1u);
  EXPECT_EQ(c.domestic, 3u);
  EXPECT_EQ(c.empty, 2u);
  EXPECT_EQ(c.other, 1u);
  EXPECT_EQ(c.extraFields, 1u);
  EXPECT_EQ(c.notAnsi, 1u);
}

TEST_F(CheckRunTest, DuplicatesAcrossFilesNameEveryOtherPlace) {
  CheckRun run(*ansi);
  run.AddFile(u"A.12F", Source({u"h|h|h", u"1||RR473124829GB", u"2||EA000000005RU", u"3||RR473124829GB"}));
  run.AddUnreadFile(u"missing.12F", u"Файл missing.12F не найден");
  run.AddFile(u"папка/B.13F", Source({u"h|h|h", u"1||RR473124829GB", u"2||14001293402154"}));
  run.AddFile(u"C.14F", Source({u"h|h|h", u"1||14001293402154"}));
  run.Finish();
  const std::vector<Seen> expected = {
      {0, 2, "duplicate", "RR473124829GB", "встречается 3 раза, ещё: строка 4; папка/B.13F, строка 2"},
      {0, 4, "duplicate", "RR473124829GB", "встречается 3 раза, ещё: строка 2; папка/B.13F, строка 2"},
      {2, 2, "duplicate", "RR473124829GB", "встречается 3 раза, ещё: A.12F, строка 2; A.12F, строка 4"},
      {2, 3, "duplicate", "14001293402154", "встречается 2 раза, ещё: C.14F, строка 2"},
      {3, 2, "duplicate", "14001293402154", "встречается 2 раза, ещё: папка/B.13F, строка 3"},
  };
  EXPECT_EQ(Findings(run), expected);
  EXPECT_TRUE(run.AnyUnread());
  EXPECT_FALSE(run.files()[1].read);
  EXPECT_EQ(run.files()[1].message, u"Файл missing.12F не найден");
}

TEST_F(CheckRunTest, ALookAlikeDuplicatesItsLatinIdentifierAndOddTextsTheirEqualText) {
  CheckRun run(*ansi);
  run.AddFile(u"A.12F",
              Source({u"h|h|h", u"1||RP473124829CN", u"2||abc", u"3||RР473124829СN", u"4||abd", u"5||abc", u"6||ABC"}));
  run.Finish();
  std::vector<Seen> duplicates;
  for (const Seen& s : Findings(run)) {
    if (s.kind == "duplicate") duplicates.push_back(s);
  }
  const std::vector<Seen> expected = {
      {0, 2, "duplicate", "RP473124829CN", "встречается 2 раза, ещё: строка 4"},
      {0, 3, "duplicate", "abc", "встречается 2 раза, ещё: строка 6"},
      {0, 4, "duplicate", "RР473124829СN", "встречается 2 раза, ещё: строка 2"},
      {0, 6, "duplicate", "abc", "встречается 2 раза, ещё: строка 3"},
  };
  EXPECT_EQ(duplicates, expected);
}

TEST_F(CheckRunTest, ADuplicatesDetailListsTenOtherPlacesAndCountsTheRest) {
  std::vector<Text> lines = {u"h|h|h"};
  for (int i = 0; i < 13; ++i) lines.push_back(u"r||EA000000005RU");
  CheckRun run(*ansi);
  run.AddFile(u"A.12F", Source(lines));
  run.Finish();
  ASSERT_EQ(run.findings().size(), 13u);
  EXPECT_EQ(run.Detail(run.findings()[0]),
            u"встречается 13 раз, ещё: строка 3; строка 4; строка 5; строка 6; строка 7; строка 8; строка 9; "
            u"строка 10; строка 11; строка 12; и ещё 2");
  EXPECT_EQ(run.findings()[12].line, 14u);
  EXPECT_EQ(run.Detail(run.findings()[12]),
            u"встречается 13 раз, ещё: строка 2; строка 3; строка 4; строка 5; строка 6; строка 7; строка 8; "
            u"строка 9; строка 10; строка 11; и ещё 2");
}

TEST_F(CheckRunTest, CharactersOutsideTheCodePageAreListedOnceEach) {
  CheckRun run(*ansi);
  run.AddFile(u"A.12F", Source({
                            u"№|ШПИ ā|ШПИ",                    // the header is written too
                            u"1|ā ā ā|14001293402154",         // one character, listed once
                            u"2|\U0001F600|14001293402154|ā",  // a pair; the extra field is dropped
                            u"3|\xD800x|14001293402154",       // half of a pair
                            u"4|ĀāĂăĄąĆ|14001293402154",       // more than five
                            u"5|Ёё€№«»—…|14001293402154",      // all of them in the code page
                        }));
  run.Finish();
  std::vector<Seen> notAnsi;
  for (const Seen& s : Findings(run)) {
    if (s.kind == "not-ansi") notAnsi.push_back(s);
  }
  const std::string tail = " — нет в кодовой странице: при сохранении будут заменены";
  const std::vector<Seen> expected = {
      {0, 1, "not-ansi", "", "«ā»" + tail},
      {0, 2, "not-ansi", "14001293402154", "«ā»" + tail},
      {0, 3, "not-ansi", "14001293402154", "«\U0001F600»" + tail},
      {0, 4, "not-ansi", "14001293402154", "U+D800" + tail},
      {0, 5, "not-ansi", "14001293402154", "«Ā», «ā», «Ă», «ă», «Ą», …" + tail},
  };
  EXPECT_EQ(notAnsi, expected);
  EXPECT_EQ(run.files()[0].counts.notAnsi, 5u);
}

TEST_F(CheckRunTest, AHeaderAloneHoldsNoRecords) {
  CheckRun run(*ansi);
  run.AddFile(u"A.12F", Source({u"№|Дата|ШПИ"}));
  run.Finish();
  EXPECT_EQ(run.files()[0].counts.records, 0u);
  EXPECT_FALSE(run.AnyFinding());
}

TEST_F(CheckRunTest, TheCheckpointIsCalledDuringALongFileAndMayStopIt) {
  struct Stop {};
  std::vector<Text> lines = {u"h|h|h"};
  for (int i = 0; i < 140000; ++i) lines.push_back(u"1||14001293402154");
  const RecordSource source = Source(lines);
  int calls = 0;
  CheckRun run(*ansi, [&calls] {
    if (++calls == 2) throw Stop();
  });
  EXPECT_THROW(run.AddFile(u"A.12F", source), Stop);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace rpo
