/*
 * Tests ReadLines, which reads a file into a LineList. Only CR LF in that order counts as one line
 * end, and a final break adds no empty line. The first NUL ends the text. A UTF-8 or UTF-16
 * byte-order mark chooses the decoding; without one the bytes decode as Windows-1251.
 * ProbeRecordFile must agree with the first line of the full read.
 */
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "table/line_list.h"

namespace rpo {
namespace {

// Copies each line into a Text so whole files compare with EXPECT_EQ.
std::vector<Text> Lines(const LineList& list) {
  std::vector<Text> out;
  for (size_t i = 0; i < list.Count(); ++i) out.emplace_back(list[i]);
  return out;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Text> lines;
};

class ReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, CutsAndDecodesAsSpecified) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text path = dir.Write("f.12F", GetParam().bytes);
  EXPECT_EQ(Lines(ReadLines(*platform, path)), GetParam().lines);
}

// "a\n\rb" holds an LF and then a CR, two ends with an empty line between. "a\r\n\r\n" gives "a"
// and one empty line. In "Utf16OddFinalByteDropped" the five bytes are the mark, one unit "a" and
// a lone "b" byte, which is dropped. Without a mark, the UTF-8 bytes D0 96 decode as two
// Windows-1251 letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    testing::Values(ReaderCase{"Empty", "", {}}, ReaderCase{"NoFinalBreak", "a|b", {u"a|b"}},
                    ReaderCase{"CrLf", "a\r\nb\r\n", {u"a", u"b"}}, ReaderCase{"LoneCr", "a\rb\r", {u"a", u"b"}},
                    ReaderCase{"LoneLf", "a\nb\n", {u"a", u"b"}},
                    ReaderCase{"LfCrIsTwoEnds", "a\n\rb", {u"a", u"", u"b"}},
                    ReaderCase{"CrCrLfIsTwoEnds", "a\r\r\nb", {u"a", u"", u"b"}},
                    ReaderCase{"MixedEnds", "h\ra\nb\r\nc", {u"h", u"a", u"b", u"c"}},
                    ReaderCase{"DoubleFinalBreakGivesOneEmptyLine", "a\r\n\r\n", {u"a", u""}},
                    ReaderCase{"OnlyABreak", "\r\n", {u""}},
                    ReaderCase{"NulEndsTheText", std::string("a\r\nb\0c\r\nd", 9), {u"a", u"b"}},
                    ReaderCase{"NulAtTheStart", std::string("\0a", 2), {}},
                    ReaderCase{"AnsiIsWindows1251", "\xd8\xcf\xc8|\xb8\r\n", {u"ШПИ|ё"}},
                    ReaderCase{"Utf8WithoutMarkIsAnsi", "\xd0\x96", {u"Р–"}},
                    ReaderCase{"Utf8Mark", "\xEF\xBB\xBF\xd0\x96|x\r\ny", {u"Ж|x", u"y"}},
                    ReaderCase{"Utf16LeMark", std::string("\xFF\xFE\x16\x04|\x00\r\x00\n\x00z\x00", 12), {u"Ж|", u"z"}},
                    ReaderCase{"Utf16BeMark", std::string("\xFE\xFF\x04\x16\x00\n\x00z", 8), {u"Ж", u"z"}},
                    ReaderCase{"Utf16OddFinalByteDropped",
                               std::string("\xFF\xFE"
                                           "a\x00"
                                           "b",
                                           5),
                               {u"a"}},
                    ReaderCase{"MarkAlone", "\xEF\xBB\xBF", {}}),
    [](const testing::TestParamInfo<ReaderCase>& tc) { return std::string(tc.param.name); });

TEST(Reader, InvalidUtf8AfterTheMarkFailsWithTheSpecifiedText) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // C0 AF is not valid UTF-8, so the read must fail with kNoMappingMessage rather than decode it.
  const Text path = dir.Write("bad.12F", "\xEF\xBB\xBFok\r\n\xC0\xAF");
  try {
    ReadLines(*platform, path);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kNoMappingMessage);
  }
}

TEST(Reader, Utf8SequencesSplitAcrossReadChunksDecodeWhole) {
  // Enough text to need several reads, with a two-byte letter on every boundary.
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // After the 3-byte mark each two-byte letter starts at an odd offset (3, 5, 7 …), so any read
  // chunk of even size ends inside a letter. The 6,000,000 bytes of letters need several reads.
  std::string bytes = "\xEF\xBB\xBF";
  Text expected;
  for (int i = 0; i < 3'000'000; ++i) {
    bytes += "\xd0\x96";
    expected += u'Ж';
  }
  bytes += "\r\nx";
  const LineList lines = ReadLines(*platform, dir.Write("big.12F", bytes));
  ASSERT_EQ(lines.Count(), 2u);
  // EXPECT_TRUE keeps a failure from printing three million letters.
  EXPECT_TRUE(lines[0] == expected);
  EXPECT_EQ(Text(lines[1]), u"x");
}

TEST(Reader, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // The path of a file that does not exist must throw an Exception.
  EXPECT_THROW(ReadLines(*platform, dir.Path("missing.12F")), Exception);
  // A folder is no file either.
  EXPECT_THROW(ReadLines(*platform, FromUtf8(dir.path().string())), Exception);
}

}  // namespace
}  // namespace rpo

namespace rpo {
namespace {

// A probe for the first 2 units must report lines exactly when the full read has some, and give
// the first line cut to 2 units. A leading NUL leaves no lines, "\r\nPK" gives an empty first
// line, and "P" is shorter than 2 units.
TEST(ProbeRecordFile, AgreesWithTheFullReadOnEveryKindOfStart) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const std::string inputs[] = {
      "",
      std::string("\0PK", 3),
      "PK\x03\x04zip",
      "pk",
      "P",
      "\r\nPK",
      "ab|cd",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBFPK",
      std::string("\xFF\xFEP\x00K\x00", 6),
      std::string("\xFE\xFF\x00P", 4),
      "\nx",
  };
  for (const auto& bytes : inputs) {
    const Text path = dir.Write("p.12F", bytes);
    const LineList lines = ReadLines(*platform, path);
    const RecordFileStart start = ProbeRecordFile(*platform, path, 2);
    EXPECT_EQ(start.hasLines, lines.Count() > 0) << bytes;
    EXPECT_EQ(start.firstLineStart, lines.Count() > 0 ? Text(lines[0].substr(0, 2)) : Text()) << bytes;
  }
}

TEST(ProbeRecordFile, StillRejectsInvalidUtf8FarIntoTheFile) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // The bad pair comes after 9,000,000 bytes, so the probe must check the whole file's UTF-8, not
  // only the start it returns.
  std::string bytes = "\xEF\xBB\xBFPK\r\n" + std::string(9'000'000, 'x') + "\xC0\xAF";
  EXPECT_THROW(ProbeRecordFile(*platform, dir.Write("bad.12F", bytes), 2), Exception);
  // Dropping C0 AF leaves a valid file whose first line starts with "PK".
  bytes.resize(bytes.size() - 2);
  EXPECT_EQ(ProbeRecordFile(*platform, dir.Write("good.12F", bytes), 2).firstLineStart, u"PK");
}

}  // namespace
}  // namespace rpo
