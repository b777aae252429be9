/*
 * Tests SortByColumn against a plain selection sort kept here as the model. Rows from 1 onward are
 * ordered by one column's cells, compared unit by unit as UTF-16, and the header row 0 never
 * moves. Each exchange swaps whole rows, so edited cells and cells beyond the shown columns travel
 * with them. A seeded random test compares the two on thousands of tables read in several
 * encodings. Fixed cases pin down the order of keys from files, edited keys, equal keys, repeated
 * sorts and single records.
 */
#include "table/sort.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "table/record_table.h"
#include "table/table_of.h"

namespace rpo {
namespace {

// Fills from decoded text only; tests that need file bytes call test::TableOf with an encoding.
RecordTable Table(std::initializer_list<Text> lines) { return test::TableOf(lines); }

// Collects one column from every row, the header included. The comparisons below also ask for
// columns past ColCount, where rows without such a field give "".
std::vector<Text> Column(const RecordTable& table, int col) {
  std::vector<Text> cells;
  for (int r = 0; r < table.RowCount(); ++r) cells.emplace_back(table.Cell(col, r));
  return cells;
}

// The plain selection sort, one exchange of shown cells per row.
void TextbookSelectionSort(RecordTable& table, int col) {
  // The loop starts at 1 so the header stays put, and ends at n - 2 because the last row has
  // nothing after it to compare. Only a strictly smaller key replaces m, so among equal minima the
  // first wins. The exchange runs even when m == i. On keys B, B, A: i = 1 swaps rows 1 and 3,
  // giving A, B, B; i = 2 keeps its B because the later B is not smaller.
  const int n = table.RowCount();
  for (int i = 1; i < n - 1; ++i) {
    Text key(table.Cell(col, i));
    int m = i;
    for (int j = i + 1; j < n; ++j) {
      if (table.Cell(col, j) < key) {
        key = table.Cell(col, j);
        m = j;
      }
    }
    table.ExchangeRows(i, m);
  }
}

TEST(SortByColumn, GivesTheSelectionSortsOrderOnRandomTables) {
  // Few distinct keys, so that equal keys abound, short ones and ones that agree in their first
  // seven or more units; records shorter and longer than the header. The table holds the text, or the
  // bytes of a file in the code page, UTF-8 or UTF-16.
  const Text alphabet = u"AaB Ё";
  const test::Encoding encodings[] = {test::Encoding::Text, test::Encoding::CodePage, test::Encoding::Utf8,
                                      test::Encoding::Utf16Be};
  // A fixed seed, so every run draws the same tables and a failing round can be found again.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 3000; ++round) {
    // The round number cycles through the four encodings, so each is used on every fourth table.
    const test::Encoding encoding = encodings[static_cast<size_t>(round) % std::size(encodings)];
    // The table has 1 to 4 shown columns and 1 to 40 records.
    const int cols = 1 + static_cast<int>(rng() % 4);
    const int records = 1 + static_cast<int>(rng() % 40);
    auto randomText = [&](int maxLength) {
      // One text in three begins with seven Ё, so keys often agree in their first seven units. The
      // random tail has 0 to maxLength units drawn from the alphabet.
      Text text = rng() % 3 == 0 ? u"ЁЁЁЁЁЁЁ" : u"";
      const int length = static_cast<int>(rng() % static_cast<unsigned>(maxLength + 1));
      for (int i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
      return text;
    };
    Text header = u"h0";
    for (int c = 1; c < cols; ++c) header += u"|h" + Decimal(c);
    std::vector<Text> lines{header};
    for (int r = 1; r <= records; ++r) {
      // Between 1 and cols + 2 fields, so records can be shorter or longer than the header.
      const int fields = 1 + static_cast<int>(rng() % static_cast<unsigned>(cols + 2));
      Text line = randomText(3);
      for (int f = 1; f < fields; ++f) {
        line += u'|';
        line += randomText(3);
      }
      lines.push_back(line);
    }
    RecordTable table = test::TableOf(lines, encoding);
    // Some edited cells, shown and beyond the shown columns.
    for (int e = static_cast<int>(rng() % 4); e > 0; --e) {
      // Columns run to cols + 1, beyond the shown ones. Rows start at 1, so the header is never
      // edited.
      table.SetCell(static_cast<int>(rng() % static_cast<unsigned>(cols + 2)),
                    1 + static_cast<int>(rng() % static_cast<unsigned>(records)), randomText(2));
    }
    // Twice: the second sort starts from rows no longer in the file's order.
    RecordTable expected = table;
    for (int pass = 1; pass <= 2; ++pass) {
      const int col = static_cast<int>(rng() % static_cast<unsigned>(cols));
      // The model and the code under test sort equal copies on the same column, then must agree on
      // every cell.
      TextbookSelectionSort(expected, col);
      SortByColumn(table, col);

      ASSERT_EQ(table.RowCount(), expected.RowCount()) << "round " << round;
      // Columns up to cols + 1 are compared as well, which checks that cells past the shown
      // columns moved with their rows.
      for (int c = 0; c < cols + 2; ++c) {
        ASSERT_EQ(Column(table, c), Column(expected, c))
            << "round " << round << " (" << test::NameOf(encoding) << "), column " << c << " of " << cols << ", sort "
            << pass << " on " << col;
      }
    }
  }
}

TEST(SortByColumn, KeysOfFilesAreInTheOrderOfTheirUtf16Units) {
  // In Windows-1251 "Ё" (A8) and "ё" (B8) lie between Latin and "А" (C0), and "€" (88) before them all;
  // in UTF-8 a character beyond U+FFFF (four bytes, a surrogate pair in UTF-16) comes before U+E000..
  // U+FFFF (three bytes) and after U+D7FF.
  struct Case {
    const char* name;
    std::vector<Text> keys;
    std::vector<Text> sorted;
    std::vector<test::Encoding> encodings;
  };
  // Each expected list is the keys in the order of their UTF-16 units, whatever bytes the file
  // held. In the third case "0123456789abcdeЖ" comes last because Ж, at U+0416, is above f. The
  // shortest key comes first.
  const Case cases[] = {
      {"code page letters",
       {u"я", u"ё", u"€", u"а", u"А", u"Ё", u"Я", u"z"},
       {u"z", u"Ё", u"А", u"Я", u"а", u"я", u"ё", u"€"},
       {test::Encoding::CodePage, test::Encoding::Utf8, test::Encoding::Utf16Le}},
      {"surrogate pairs between U+D7FF and U+E000",
       {u"Ａ", u"😀", u"", u"퟿", u"ࠀ", u"􏿿"},
       {u"ࠀ", u"퟿", u"😀", u"􏿿", u"", u"Ａ"},
       {test::Encoding::Utf8, test::Encoding::Utf16Le, test::Encoding::Utf16Be}},
      {"long keys that agree in their first sixteen bytes",
       {u"0123456789abcdefZ", u"0123456789abcdef", u"0123456789abcdefA", u"0123456789abcdeЖ"},
       {u"0123456789abcdef", u"0123456789abcdefA", u"0123456789abcdefZ", u"0123456789abcdeЖ"},
       {test::Encoding::CodePage, test::Encoding::Utf8, test::Encoding::Utf16Le}},
  };
  for (const Case& c : cases) {
    for (const test::Encoding encoding : c.encodings) {
      std::vector<Text> lines{u"ключ"};
      lines.insert(lines.end(), c.keys.begin(), c.keys.end());
      RecordTable table = test::TableOf(lines, encoding);
      SortByColumn(table, 0);
      std::vector<Text> expected{u"ключ"};
      expected.insert(expected.end(), c.sorted.begin(), c.sorted.end());
      EXPECT_EQ(Column(table, 0), expected) << c.name << ", " << test::NameOf(encoding);
    }
  }
}

TEST(SortByColumn, EditedKeysTheCodePageLacksSortAmongTheFilesKeys) {
  // Keys are edited in rows 1 and 3, so the sorted column mixes edited keys with the file's A.
  RecordTable table = test::TableOf({u"id|key", u"1|Б", u"2|A", u"3|Я"}, test::Encoding::CodePage);
  table.SetCell(1, 1, u"中");  // beyond the code page: the keys are compared as text
  table.SetCell(1, 3, u"Ж");
  SortByColumn(table, 1);
  EXPECT_EQ(Column(table, 1), (std::vector<Text>{u"key", u"A", u"Ж", u"中"}));
  EXPECT_EQ(Column(table, 0), (std::vector<Text>{u"id", u"2", u"3", u"1"}));
}

// The single record stays under its header. In the second table the header "Z" stays on top
// although "1" and "2" would sort before it.
TEST(SortByColumn, OneRecordStaysAndTheHeaderNeverMoves) {
  RecordTable table = Table({u"№|ШПИ", u"1|Z"});
  SortByColumn(table, 1);
  EXPECT_EQ(Column(table, 1), (std::vector<Text>{u"ШПИ", u"Z"}));
  EXPECT_EQ(table.RowCount(), 2);

  RecordTable header = Table({u"Z|ШПИ", u"1|B", u"2|A"});
  SortByColumn(header, 0);
  EXPECT_EQ(Column(header, 0), (std::vector<Text>{u"Z", u"1", u"2"}));
}

TEST(SortByColumn, EqualKeysFollowTheExchanges) {
  // Trace: i = 1 finds A in row 3 and swaps rows 1 and 3, moving id 1 last. i = 2 keeps id 2,
  // since B is not smaller than B. So equal keys end up as 2 before 1.
  RecordTable table = Table({u"id|key", u"1|B", u"2|B", u"3|A"});
  SortByColumn(table, 1);
  EXPECT_EQ(Column(table, 0), (std::vector<Text>{u"id", u"3", u"2", u"1"}));
  EXPECT_EQ(Column(table, 1), (std::vector<Text>{u"key", u"A", u"B", u"B"}));
}

// After the first sort every row already holds the smallest remaining key. Only strictly smaller
// keys move a row, so each step exchanges a row with itself and the order stays.
TEST(SortByColumn, ASecondSortChangesNothing) {
  RecordTable table = Table({u"id|key", u"1|B", u"2|A", u"3|B", u"4|A", u"5|C", u"6|B"});
  SortByColumn(table, 1);
  const std::vector<Text> once = Column(table, 0);
  EXPECT_EQ(once, (std::vector<Text>{u"id", u"2", u"4", u"3", u"1", u"6", u"5"}));
  SortByColumn(table, 1);
  EXPECT_EQ(Column(table, 0), once);
}

// Order by code units alone: "" first, blank before digits, "10" before "9", capitals before small
// letters, Ё (U+0401) before А and ё (U+0451) after я, Latin before Cyrillic, and a prefix before
// its longer keys.
TEST(SortByColumn, OrdinalOrderOfCodeUnits) {
  struct Case {
    const char* name;
    std::initializer_list<Text> keys;
    std::vector<Text> sorted;
  };
  const Case cases[] = {
      {"empty and leading blank first", {u"Б", u"1", u"A", u" z", u""}, {u"", u" z", u"1", u"A", u"Б"}},
      {"numbers as text", {u"9", u"10", u"100", u"1"}, {u"1", u"10", u"100", u"9"}},
      {"capitals before small letters", {u"b", u"a", u"B", u"A"}, {u"A", u"B", u"a", u"b"}},
      {"Yo before A, yo after ya", {u"я", u"ё", u"а", u"А", u"Ё", u"Я"}, {u"Ё", u"А", u"Я", u"а", u"я", u"ё"}},
      {"Latin before Cyrillic", {u"Я", u"z", u"A"}, {u"A", u"z", u"Я"}},
      {"prefix first", {u"ABC", u"AB", u"A"}, {u"A", u"AB", u"ABC"}},
  };
  for (const Case& c : cases) {
    std::vector<Text> lines{u"ключ"};
    lines.insert(lines.end(), c.keys.begin(), c.keys.end());
    RecordTable table = test::TableOf(lines);
    SortByColumn(table, 0);
    std::vector<Text> expected{u"ключ"};
    expected.insert(expected.end(), c.sorted.begin(), c.sorted.end());
    EXPECT_EQ(Column(table, 0), expected) << c.name;
  }
}

// Column 2 is filled only for ids 1 and 3 and column 3 only for id 3, beyond the two shown
// columns; the other rows read "" there.
TEST(SortByColumn, CellsBeyondTheShownColumnsStayInTheirRows) {
  RecordTable table = Table({u"id|key", u"1|B|extra of 1", u"2|A", u"3|C|extra of 3|more"});
  SortByColumn(table, 1);
  EXPECT_EQ(Column(table, 0), (std::vector<Text>{u"id", u"2", u"1", u"3"}));
  EXPECT_EQ(Column(table, 2), (std::vector<Text>{u"", u"extra of 1", u"", u"extra of 3"}));
  EXPECT_EQ(Column(table, 3), (std::vector<Text>{u"", u"", u"", u"more"}));
}

// Row 1's shown id is replaced before sorting, and the edit follows that record to the last row.
TEST(SortByColumn, EditedCellsTravelWithTheirRecord) {
  RecordTable table = Table({u"id|key", u"1|B", u"2|A"});
  table.SetCell(0, 1, u"edited 1");
  SortByColumn(table, 1);
  EXPECT_EQ(Column(table, 0), (std::vector<Text>{u"id", u"2", u"edited 1"}));
}

}  // namespace
}  // namespace rpo
