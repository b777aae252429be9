#include "table/record_table.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

RecordTable Filled(std::vector<Text> lines) {
  RecordTable table;
  Text text;
  std::vector<LineList::Span> spans;
  for (const auto& line : lines) {
    spans.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(line.size())});
    text += line;
    text += u"\r\n";
  }
  table.Fill(LineList(std::move(text), std::move(spans)));
  return table;
}

std::vector<int> Widths(const RecordTable& t) {
  std::vector<int> w;
  for (int c = 0; c < t.ColCount(); ++c) w.push_back(t.ColWidth(c));
  return w;
}

TEST(Fill, HeaderFieldsGiveTheColumns) {
  EXPECT_EQ(Filled({u"A|B|C"}).ColCount(), 3);
  EXPECT_EQ(Filled({u"A|B|"}).ColCount(), 3);
  EXPECT_EQ(Filled({u"ABC"}).ColCount(), 1);
  const RecordTable t = Filled({u"A|B|"});
  EXPECT_EQ(Text(t.Cell(2, 0)), u"");
  EXPECT_EQ(Text(t.Cell(1, 0)), u"B");
}

TEST(Fill, HeaderOnlyAndEmptyFilesKeepTwoRowsAndDefaultWidths) {
  const RecordTable header = Filled({u"A|B|C"});
  EXPECT_EQ(header.RowCount(), 2);
  EXPECT_EQ(Widths(header), (std::vector<int>{10, 10, 10}));
  EXPECT_EQ(Text(header.Cell(0, 1)), u"");

  const RecordTable empty = Filled({});
  EXPECT_EQ(empty.RowCount(), 2);
  EXPECT_EQ(empty.ColCount(), 1);
  EXPECT_EQ(Text(empty.Cell(0, 0)), u"");
}

TEST(Fill, WidthRuleExamples) {
  // Inner fields of 1, 2 and 10 characters; a last field of 10 characters.
  const RecordTable t = Filled({u"a|b|c|d", u"1|22|0123456789|0123456789", u"|||"});
  EXPECT_EQ(t.RowCount(), 3);
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 16, 80, 60}));

  // A last field of 2 gives 15, of 3 gives 18; later shorter records narrow nothing.
  EXPECT_EQ(Widths(Filled({u"a|b", u"x|12", u"x|123", u"x|1"})), (std::vector<int>{15, 18}));
}

TEST(Fill, ShortRecordUsesTheLastFieldRuleInAMiddleColumn) {
  const RecordTable t = Filled({u"a|b|c|d", u"1|22"});
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 15, 10, 10}));
  EXPECT_EQ(Text(t.Cell(1, 1)), u"22");
  EXPECT_EQ(Text(t.Cell(2, 1)), u"");
}

TEST(Fill, EmptyLineWidensColumnZero) {
  const RecordTable t = Filled({u"a|b", u""});
  EXPECT_EQ(Widths(t), (std::vector<int>{15, 10}));
}

TEST(Fill, FieldsBeyondTheHeaderAreStoredButWidenNothing) {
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
  t.ExchangeRows(1, 2);
  EXPECT_EQ(Text(t.Cell(0, 1)), u"2");
  EXPECT_EQ(Text(t.Cell(1, 1)), u"A");
  EXPECT_EQ(Text(t.Cell(1, 2)), u"edited");  // an edit travels with its row's shown cells
  // Cells beyond ColCount stay with the position.
  EXPECT_EQ(Text(t.Cell(2, 1)), u"x1");
  EXPECT_EQ(Text(t.Cell(2, 2)), u"x2");
}

TEST(RecordTable, CellsAndWidthsOutsideTheTable) {
  RecordTable t;
  EXPECT_EQ(t.ColCount(), 1);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_FALSE(t.SetColWidth(1, 50));
  EXPECT_TRUE(t.SetColWidth(0, 50));
  EXPECT_EQ(t.ColWidth(0), 50);
  t.SetCell(5, 7, u"far");
  EXPECT_EQ(Text(t.Cell(5, 7)), u"far");
  t.SetRowCount(0);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(Text(t.Cell(-1, 0)), u"");
}

TEST(RecordTable, FillGridRowWithOutsideText) {
  RecordTable t;
  t.SetRowCount(3);
  t.FillGridRow(u"a|b|c", 0);
  t.FillGridRow(u"xx|yyy", 2);
  EXPECT_EQ(t.ColCount(), 3);
  EXPECT_EQ(Text(t.Cell(1, 2)), u"yyy");
  EXPECT_EQ(Widths(t), (std::vector<int>{16, 18, 10}));
}

}  // namespace
}  // namespace rpo

namespace rpo {
namespace {

// The reader finds the fields while it cuts the lines; a table filled from its list must be the table
// filled line by line.
TEST(Fill, FieldsFoundByTheReaderGiveTheSameTable) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const std::string bytes =
      "a|b|c|d\r\n1|22|0123456789|0123456789\r\n|||\r\n1|22\r\n\r\nx|y|z|w|beyond|more\nlast|line|";
  const RecordTable read = [&] {
    RecordTable t;
    t.Fill(ReadLines(*platform, dir.Write("f.12F", bytes)));
    return t;
  }();
  const RecordTable lineByLine =
      Filled({u"a|b|c|d", u"1|22|0123456789|0123456789", u"|||", u"1|22", u"", u"x|y|z|w|beyond|more", u"last|line|"});
  ASSERT_EQ(read.ColCount(), lineByLine.ColCount());
  ASSERT_EQ(read.RowCount(), lineByLine.RowCount());
  EXPECT_EQ(Widths(read), Widths(lineByLine));
  EXPECT_EQ(Widths(read), (std::vector<int>{32, 32, 80, 60}));  // "last" and "line" are inner fields
  for (int r = 0; r < read.RowCount(); ++r) {
    for (int c = 0; c < 7; ++c) EXPECT_EQ(Text(read.Cell(c, r)), Text(lineByLine.Cell(c, r))) << c << "," << r;
  }
}

}  // namespace
}  // namespace rpo

namespace rpo {
namespace {

// Random texts with separators and line ends at every position of the reader's eight-unit steps.
TEST(Fill, FieldsFoundByTheReaderMatchLineByLineOnRandomTexts) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  std::mt19937 rng(12345);
  const char alphabet[] = {'a', 'b', '|', '|', '\r', '\n', '\t', '\xC6' /* Ж */, ' ', '0'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int size = static_cast<int>(rng() % 200);
    for (int i = 0; i < size; ++i) bytes += alphabet[rng() % sizeof alphabet];
    const Text path = dir.Write("r.12F", bytes);
    RecordTable read;
    read.Fill(ReadLines(*platform, path));
    std::vector<Text> lines;
    const LineList plain = ReadLines(*platform, path);
    for (size_t i = 0; i < plain.Count(); ++i) lines.emplace_back(plain[i]);
    const RecordTable lineByLine = Filled(lines);
    ASSERT_EQ(read.ColCount(), lineByLine.ColCount()) << round;
    ASSERT_EQ(read.RowCount(), lineByLine.RowCount()) << round;
    EXPECT_EQ(Widths(read), Widths(lineByLine)) << round;
    for (int r = 0; r < read.RowCount(); ++r) {
      for (int c = 0; c < read.ColCount() + 3; ++c) {
        ASSERT_EQ(Text(read.Cell(c, r)), Text(lineByLine.Cell(c, r))) << round << ": " << c << "," << r;
      }
    }
  }
}

}  // namespace
}  // namespace rpo
