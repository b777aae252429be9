/*
 * Checks how RecordTable is filled from a record file: the header line sets the column count,
 * every line becomes a row, and each column's width grows with its fields as FieldWidth rates
 * them. Editing is covered too, with SetCell, ExchangeRows, SetColWidth and SetRowCount on cells
 * inside and outside the file's lines, and the 32768 width cap. Filled and Widths turn line lists
 * into tables and tables into width lists for compact expectations.
 */
#include "table/record_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"
#include "table/table_of.h"

namespace rpo {
namespace {

RecordTable Filled(const std::vector<Text>& lines) { return test::TableOf(lines); }

// Collects ColWidth for columns 0 to ColCount - 1 in order.
std::vector<int> Widths(const RecordTable& t) {
  std::vector<int> w;
  for (int c = 0; c < t.ColCount(); ++c) w.push_back(t.ColWidth(c));
  return w;
}

TEST(Fill, HeaderFieldsGiveTheColumns) {
  // The header's field count sets ColCount: a trailing | still counts as an empty column, and a
  // header with no | gives one column.
  EXPECT_EQ(Filled({u"A|B|C"}).ColCount(), 3);
  EXPECT_EQ(Filled({u"A|B|"}).ColCount(), 3);
  EXPECT_EQ(Filled({u"ABC"}).ColCount(), 1);
  const RecordTable t = Filled({u"A|B|"});
  EXPECT_EQ(Text(t.Cell(2, 0)), u"");
  EXPECT_EQ(Text(t.Cell(1, 0)), u"B");
}

TEST(Fill, HeaderOnlyAndEmptyFilesKeepTwoRowsAndDefaultWidths) {
  const RecordTable header = Filled({u"A|B|C"});
  // A header alone still gives two rows, and columns no record widened keep the default width 10.
  EXPECT_EQ(header.RowCount(), 2);
  EXPECT_EQ(Widths(header), (std::vector<int>{10, 10, 10}));
  EXPECT_EQ(Text(header.Cell(0, 1)), u"");

  // Even with no lines the table keeps one column and two rows, all reading as empty.
  const RecordTable empty = Filled({});
  EXPECT_EQ(empty.RowCount(), 2);
  EXPECT_EQ(empty.ColCount(), 1);
  EXPECT_EQ(Text(empty.Cell(0, 0)), u"");
}

TEST(Fill, WidthRuleExamples) {
  // Inner fields of 1, 2 and 10 characters; a last field of 10 characters.
  const RecordTable t = Filled({u"a|b|c|d", u"1|22|0123456789|0123456789", u"|||"});
  EXPECT_EQ(t.RowCount(), 3);
  // Header a|b|c|d; row 1 gives 1 inner max(8, 15) = 15, 22 inner 16, ten units inner 80, ten
  // units last 6 × 10 = 60; the row ||| widens nothing.
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 16, 80, 60}));

  // A last field of 2 gives 15, of 3 gives 18; later shorter records narrow nothing.
  EXPECT_EQ(Widths(Filled({u"a|b", u"x|12", u"x|123", u"x|1"})), (std::vector<int>{15, 18}));
}

// The width rule counts UTF-16 code units, whatever the file's bytes: a Cyrillic letter is two bytes
// of UTF-8, a character beyond U+FFFF four bytes of UTF-8 and two units.
struct EncodedWidthCase {
  test::Encoding encoding;
  std::vector<Text> lines;
  std::vector<int> widths;
};

void PrintTo(const EncodedWidthCase& c, std::ostream* os) { *os << test::NameOf(c.encoding); }

class WidthRuleTest : public testing::TestWithParam<EncodedWidthCase> {};

TEST_P(WidthRuleTest, CountsCodeUnitsOfTheText) {
  const EncodedWidthCase& c = GetParam();
  EXPECT_EQ(Widths(test::TableOf(c.lines, c.encoding)), c.widths);
}

// In the code page each letter is one unit, so row 1 gives 2 × 8, 3 × 8, 5 × 8 and 3 × 6: 16, 24,
// 40, 18.
const std::vector<Text> kCodePageLines{u"a|b|c|d", u"ЖЖ|ёёё|€€€€€|ЖЖЖ", u"Ж|ё||"};
// Each emoji is two units, so two of them give 4 × 8 = 32 inner and 4 × 6 = 24 last; the third
// line's one-unit fields stay at 15.
const std::vector<Text> kUnicodeLines{u"a|b|c|d", u"ЖЖ|😀😀|€€€€€|😀😀", u"Ж|￿||"};

INSTANTIATE_TEST_SUITE_P(Encodings, WidthRuleTest,
                         testing::Values(EncodedWidthCase{test::Encoding::CodePage, kCodePageLines, {16, 24, 40, 18}},
                                         EncodedWidthCase{test::Encoding::Utf8, kUnicodeLines, {16, 32, 40, 24}},
                                         EncodedWidthCase{test::Encoding::Utf16Le, kUnicodeLines, {16, 32, 40, 24}},
                                         EncodedWidthCase{test::Encoding::Utf16Be, kUnicodeLines, {16, 32, 40, 24}}),
                         [](const testing::TestParamInfo<EncodedWidthCase>& c) {
                           return std::string(test::NameOf(c.param.encoding));
                         });

TEST(Fill, ShortRecordUsesTheLastFieldRuleInAMiddleColumn) {
  // 1|22 has two fields, so 22 is its line's last field: 2 × 6 = 12, raised to 15, though column 1
  // is an inner column of the header.
  const RecordTable t = Filled({u"a|b|c|d", u"1|22"});
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 15, 10, 10}));
  EXPECT_EQ(Text(t.Cell(1, 1)), u"22");
  EXPECT_EQ(Text(t.Cell(2, 1)), u"");
}

TEST(Fill, EmptyLineWidensColumnZero) {
  // An empty line is one empty field in column 0, which gives the minimum 15.
  const RecordTable t = Filled({u"a|b", u""});
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 10}));
}

TEST(Fill, FieldsBeyondTheHeaderAreStoredButWidenNothing) {
  // Fields past the header's count widen nothing, yet Cell still reads them at columns 2 and 3,
  // and an empty text beyond that.
  const RecordTable t = Filled({u"a|b", u"1|22|SECRET|more"});
  EXPECT_EQ(t.ColCount(), 2);
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 16}));  // "22" is an inner field of its line: 8 x 2
  EXPECT_EQ(Text(t.Cell(2, 1)), u"SECRET");
  EXPECT_EQ(Text(t.Cell(3, 1)), u"more");
  EXPECT_EQ(Text(t.Cell(4, 1)), u"");
}

TEST(RecordTable, ExchangeMovesOnlyTheShownCells) {
  RecordTable t = Filled({u"h|k", u"1|B|x1", u"2|A|x2"});
  t.SetCell(1, 1, u"edited");
  // Swaps columns 0 to ColCount - 1 of rows 1 and 2, the edited text included; cells in column 2,
  // beyond ColCount, stay at their row position.
  t.ExchangeRows(1, 2);
  EXPECT_EQ(Text(t.Cell(0, 1)), u"2");
  EXPECT_EQ(Text(t.Cell(1, 1)), u"A");
  EXPECT_EQ(Text(t.Cell(1, 2)), u"edited");  // an edit travels with its row's shown cells
  // Cells beyond ColCount stay with the position.
  EXPECT_EQ(Text(t.Cell(2, 1)), u"x1");
  EXPECT_EQ(Text(t.Cell(2, 2)), u"x2");
}

TEST(RecordTable, CellsAndWidthsOutsideTheTable) {
  // A default table has one column and two rows.
  RecordTable t;
  EXPECT_EQ(t.ColCount(), 1);
  EXPECT_EQ(t.RowCount(), 2);
  // SetColWidth returns false for a column beyond ColCount and true for one inside it.
  EXPECT_FALSE(t.SetColWidth(1, 50));
  EXPECT_TRUE(t.SetColWidth(0, 50));
  EXPECT_EQ(t.ColWidth(0), 50);
  // A cell set far outside the table is kept and reads back.
  t.SetCell(5, 7, u"far");
  EXPECT_EQ(Text(t.Cell(5, 7)), u"far");
  // SetRowCount(0) still leaves two rows, and a negative column reads as empty.
  t.SetRowCount(0);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(Text(t.Cell(-1, 0)), u"");
}

TEST(RecordTable, EditsOfRowsAndColumnsTheFileLacks) {
  RecordTable t = Filled({u"a|b"});  // a header alone: row 1 holds no line
  // Edits to row 1 and row 3, which the file lacks, are kept, while the header row keeps what was
  // read.
  t.SetCell(1, 1, u"new");
  t.SetCell(3, 1, u"beyond");
  EXPECT_EQ(Text(t.Cell(1, 1)), u"new");
  EXPECT_EQ(Text(t.Cell(0, 1)), u"");
  EXPECT_EQ(Text(t.Cell(3, 1)), u"beyond");
  EXPECT_EQ(Text(t.Cell(1, 0)), u"b");
}

TEST(RecordTable, EveryKeystrokeOfAnEditKeepsEachCellsNewestText) {
  RecordTable t = Filled({u"a|b", u"1|2", u"3|4"});
  // The editor hands over the whole text at each change, growing and shrinking, in two cells by turns.
  const std::vector<std::tuple<int, int, Text>> edits = {
      {0, 1, u"1x"}, {0, 1, u"1xy"},  {1, 2, u"44"},     {0, 1, u"1xyz"}, {0, 1, u"q"},
      {1, 2, u""},   {1, 2, u"4444"}, {0, 1, u"qwerty"}, {1, 2, u"5"},
  };
  Text cell01 = u"1";
  Text cell12 = u"4";
  // After each edit both edited cells hold their newest text, and the untouched cell (1, 1) still
  // holds 2.
  for (const auto& [col, row, text] : edits) {
    t.SetCell(col, row, text);
    (col == 0 ? cell01 : cell12) = text;
    ASSERT_EQ(Text(t.Cell(0, 1)), cell01);
    ASSERT_EQ(Text(t.Cell(1, 2)), cell12);
    ASSERT_EQ(Text(t.Cell(1, 1)), u"2");
  }
}

TEST(Fill, ReadsAFileOfEveryKindOfRecord) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  RecordTable t;
  t.Fill(ReadRecordFile(*platform, dir.Write("f.12F",
                                             "a|b|c|d\r\n1|22|0123456789|0123456789\r\n|||\r\n1|22\r\n\r\n"
                                             "x|y|z|w|beyond|more\nlast|line|")));
  EXPECT_EQ(t.ColCount(), 4);
  EXPECT_EQ(t.RowCount(), 7);
  // last|line| has three fields, so last and line are inner: 4 × 8 = 32 in columns 0 and 1; the
  // fields beyond and more widen nothing.
  EXPECT_EQ(Widths(t), (std::vector<int>{32, 32, 80, 60}));  // "last" and "line" are inner fields
  const std::vector<std::vector<Text>> rows = {
      {u"a", u"b", u"c", u"d", u"", u""},     {u"1", u"22", u"0123456789", u"0123456789", u"", u""},
      {u"", u"", u"", u"", u"", u""},         {u"1", u"22", u"", u"", u"", u""},
      {u"", u"", u"", u"", u"", u""},         {u"x", u"y", u"z", u"w", u"beyond", u"more"},
      {u"last", u"line", u"", u"", u"", u""},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_EQ(Text(t.Cell(static_cast<int>(c), static_cast<int>(r))), rows[r][c]) << c << "," << r;
    }
  }
}

TEST(Fill, ASecondFillReplacesTheTable) {
  RecordTable t = Filled({u"a|b|c", u"1|2222|3"});
  t.SetCell(0, 1, u"edited");
  // A second Fill replaces columns, rows, widths and edits: long field is ten inner units, 80, z
  // is a last field, 15, and the old column 2 reads empty.
  t.Fill(RecordFile::Cut(u"x|y\r\nlong field|z"));
  EXPECT_EQ(t.ColCount(), 2);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(Widths(t), (std::vector<int>{80, 15}));
  EXPECT_EQ(Text(t.Cell(0, 1)), u"long field");
  EXPECT_EQ(Text(t.Cell(2, 0)), u"");
}

struct WidthCase {
  const char* name;
  uint64_t length;
  bool last;
  int width;
};

TEST(FieldWidth, EightPixelsAUnitSixForTheLastAtLeast15AndNeverOverflowing) {
  // The rule is 8 per unit inner and 6 per unit last, at least 15 and at most 32768: 5461 × 6 =
  // 32766 stays, 5462 × 6 = 32772 is capped, and lengths whose 8 × product reaches 2^31 still give
  // the cap.
  const WidthCase cases[] = {
      {"empty inner", 0, false, 15},
      {"empty last", 0, true, 15},
      {"one inner", 1, false, 15},
      {"two inner", 2, false, 16},
      {"two last", 2, true, 15},
      {"three last", 3, true, 18},
      {"ten inner", 10, false, 80},
      {"ten last", 10, true, 60},
      {"every shown unit, inner", 4096, false, 32768},
      {"one unit less", 4095, false, 32760},
      {"last, just below the cap", 5461, true, 32766},
      {"last, just above the cap", 5462, true, 32768},
      {"beyond the shown units", 4097, false, 32768},
      {"268 M units: 8 x L is 2^31", 268'435'456, false, 32768},
      {"268 M units, last", 268'435'456, true, 32768},
      {"the longest field a file can hold", std::numeric_limits<uint32_t>::max(), false, 32768},
  };
  for (const WidthCase& c : cases) EXPECT_EQ(FieldWidth(c.length, c.last), c.width) << c.name;
}

TEST(Fill, LongFieldsWidenTheirColumnsOnlyUpToTheCap) {
  const Text huge(100'000, u'x');
  // 4095 inner units give 32760; 100,000 units cap at 32768 both inner and last, while the cell
  // keeps all its text.
  const RecordTable t = Filled({u"a|b|c", Text(4095, u'x') + u"|" + huge + u"|" + huge, u"1|2|3"});
  EXPECT_EQ(Widths(t), (std::vector<int>{32760, 32768, 32768}));
  EXPECT_EQ(t.Cell(1, 1).size(), 100'000u);  // the cell itself stays whole
  // The widest columns, and one pixel each, add up without overflow for tens of thousands of them.
  long long sum = 0;
  // 60,000 columns at 32769 each sum to 1,966,140,000, below INT_MAX at 2,147,483,647.
  for (int c = 0; c < 60'000; ++c) sum += t.ColWidth(1) + 1;
  EXPECT_LE(sum, std::numeric_limits<int>::max());
}

TEST(RecordTable, SetWidthsStayWithinTheCap) {
  RecordTable t = Filled({u"a|b"});
  // SetColWidth clamps rather than refusing: INT_MAX becomes 32768 and a negative width becomes 0.
  EXPECT_TRUE(t.SetColWidth(0, std::numeric_limits<int>::max()));
  EXPECT_EQ(t.ColWidth(0), 32768);
  EXPECT_TRUE(t.SetColWidth(1, -5));
  EXPECT_EQ(t.ColWidth(1), 0);
}

}  // namespace
}  // namespace rpo
