/*
 * Tests FindRecord, which returns the first row whose column-2 cell begins with the search text,
 * or 0 when none does. Latin and Cyrillic letters match in either case, but a Latin letter never
 * matches its Cyrillic look-alike. The parameterised cases run over the same records read as
 * decoded text and as files in three encodings, and every encoding must give the same row. Further
 * tests check that column 2 is read even past the shown columns, and that results follow sorts and
 * cell edits.
 */
#include "table/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"
#include "table/record_table.h"
#include "table/sort.h"
#include "table/table_of.h"

namespace rpo {
namespace {

struct SearchCase {
  std::string name;
  Text search;
  // Row 0 can mean "no match" because the header row is never searched.
  int row;  // 0: no match
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class FindRecordTest : public testing::TestWithParam<SearchCase> {
 protected:
  // Rows 3 "Ra555RU" and 10 "ra555RU" both begin with "ra", so the cases also check that the
  // earlier row wins. Row 8 has an empty identifier.
  static RecordTable Records(test::Encoding encoding) {
    const Text lines[] = {
        u"№|Дата|ШПИ",    u"1|01.01|14500012345678", u"2|01.01|EE123456785RU", u"3|01.01|Ra555RU",
        u"4|01.01|rA777", u"5|01.01|ЕЕ000",          u"6|01.01|ёлка",          u"7|01.01|ЯЩИК",
        u"8|01.01|",      u"9|01.01|ZZ4500",         u"10|01.01|ra555RU",
    };
    return test::TableOf(std::vector<Text>(std::begin(lines), std::end(lines)), encoding);
  }
  std::unique_ptr<Platform> platform_ = CreateSystemPlatform();
};

TEST_P(FindRecordTest, FindsTheFirstIdentifierBeginningWithTheText) {
  const SearchCase& c = GetParam();
  for (const test::Encoding encoding :
       {test::Encoding::Text, test::Encoding::CodePage, test::Encoding::Utf8, test::Encoding::Utf16Be}) {
    // Records is rebuilt per encoding, so each search starts from a freshly filled table.
    EXPECT_EQ(FindRecord(Records(encoding), c.search, *platform_), c.row) << test::NameOf(encoding);
  }
}

// "RA7" skips row 3 "Ra555RU" at its third unit and stops at row 4 "rA777". "ee" finds Latin row
// 2, not Cyrillic row 5. "ЁЛ" finds "ёлка", so Ё and ё also match. "123" and "4500" occur only
// inside identifiers, so neither matches anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindRecordTest,
    testing::Values(SearchCase{"LatinLower", u"ra", 3}, SearchCase{"LatinUpper", u"RA", 3},
                    SearchCase{"LatinMixed", u"rA5", 3}, SearchCase{"SecondCharDecides", u"RA7", 4},
                    SearchCase{"LatinEeNotCyrillic", u"ee", 2}, SearchCase{"CyrillicUpper", u"ЕЕ", 5},
                    SearchCase{"CyrillicLower", u"ее0", 5}, SearchCase{"CyrillicLookAlikeOfLatin", u"Ее1", 0},
                    SearchCase{"YoUpperFindsLower", u"ЁЛ", 6}, SearchCase{"CyrillicLowerFindsUpper", u"ящик", 7},
                    SearchCase{"Digits", u"145", 1}, SearchCase{"OnlyInside", u"123", 0},
                    SearchCase{"OnlyInsideTwo", u"4500", 0}, SearchCase{"LongerThanEveryIdentifier", u"ЯЩИКИ", 0},
                    SearchCase{"WholeIdentifier", u"zz4500", 9}, SearchCase{"Empty", u"", 0},
                    SearchCase{"BlankMatchesNothing", u" ", 0}, SearchCase{"HeaderNeverSearched", u"шпи", 0}),
    [](const testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

// The header has two fields, so ColCount is 2. Record 2's third field is still searched as column
// 2.
TEST(FindRecord, ReadsColumnTwoWhenTheTableShowsFewerColumns) {
  const RecordTable table = test::TableOf({u"a|b", u"x|y", u"x|y|RA1"});
  ASSERT_EQ(table.ColCount(), 2);
  EXPECT_EQ(FindRecord(table, u"ra", *CreateSystemPlatform()), 2);
}

TEST(FindRecord, FindsTheSameAfterASortAndAgainAfterAnEdit) {
  // The first search remembers the identifiers' beginnings; later ones, sorts and edits use them.
  const auto platform = CreateSystemPlatform();
  for (const test::Encoding encoding : test::kFileEncodings) {
    RecordTable table = test::TableOf({u"a|b|c", u"1|2|RB1", u"2|2|ra12345", u"3|2|RA123", u"4|2|Ж"}, encoding);
    EXPECT_EQ(FindRecord(table, u"RA", *platform), 2) << test::NameOf(encoding);
    SortByColumn(table, 2);  // RA123, RB1, ra12345, Ж
    EXPECT_EQ(FindRecord(table, u"RA", *platform), 1) << test::NameOf(encoding);
    EXPECT_EQ(FindRecord(table, u"rA1234", *platform), 3) << test::NameOf(encoding);
    EXPECT_EQ(FindRecord(table, u"ж", *platform), 4) << test::NameOf(encoding);
    // Column 2 of row 1, which after the sort holds RA123, becomes ЖЖ. "ж" now stops at row 1
    // before row 4.
    table.SetCell(2, 1, u"ЖЖ");
    EXPECT_EQ(FindRecord(table, u"ж", *platform), 1) << test::NameOf(encoding);
    // Row 1 no longer begins with RA, so "ra12" reaches ra12345 in row 3.
    EXPECT_EQ(FindRecord(table, u"ra12", *platform), 3) << test::NameOf(encoding);
    // The NUL counts as a third unit of the search text, and no identifier has it, so nothing
    // matches.
    EXPECT_EQ(FindRecord(table, Text(u"ra\0", 3), *platform), 0) << test::NameOf(encoding);
  }
}

TEST(FindRecord, FollowsEditedCells) {
  RecordTable table = test::TableOf({u"a|b|c", u"1|2|RA1", u"1|2|CC1"});
  // Row 1's RA1 becomes EA1, so "ra" must find nothing and "ea" must find row 1.
  table.SetCell(2, 1, u"EA1");
  const auto platform = CreateSystemPlatform();
  EXPECT_EQ(FindRecord(table, u"ra", *platform), 0);
  EXPECT_EQ(FindRecord(table, u"ea", *platform), 1);
}

}  // namespace
}  // namespace rpo
