#include "table/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"
#include "table/record_table.h"
#include "table/table_of.h"

namespace rpo {
namespace {

struct SearchCase {
  std::string name;
  Text search;
  int row;  // 0: no match
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class FindRecordTest : public testing::TestWithParam<SearchCase> {
 protected:
  static RecordTable Records() {
    const Text lines[] = {
        u"№|Дата|ШПИ",    u"1|01.01|14500012345678", u"2|01.01|EE123456785RU", u"3|01.01|Ra555RU",
        u"4|01.01|rA777", u"5|01.01|ЕЕ000",          u"6|01.01|ёлка",          u"7|01.01|ЯЩИК",
        u"8|01.01|",      u"9|01.01|ZZ4500",         u"10|01.01|ra555RU",
    };
    return test::TableOf(std::vector<Text>(std::begin(lines), std::end(lines)));
  }
  std::unique_ptr<Platform> platform_ = CreateSystemPlatform();
};

TEST_P(FindRecordTest, FindsTheFirstIdentifierBeginningWithTheText) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(FindRecord(Records(), c.search, *platform_), c.row);
}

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

TEST(FindRecord, ReadsColumnTwoWhenTheTableShowsFewerColumns) {
  const RecordTable table = test::TableOf({u"a|b", u"x|y", u"x|y|RA1"});
  ASSERT_EQ(table.ColCount(), 2);
  EXPECT_EQ(FindRecord(table, u"ra", *CreateSystemPlatform()), 2);
}

TEST(FindRecord, FollowsEditedCells) {
  RecordTable table = test::TableOf({u"a|b|c", u"1|2|RA1", u"1|2|CC1"});
  table.SetCell(2, 1, u"EA1");
  const auto platform = CreateSystemPlatform();
  EXPECT_EQ(FindRecord(table, u"ra", *platform), 0);
  EXPECT_EQ(FindRecord(table, u"ea", *platform), 1);
}

}  // namespace
}  // namespace rpo
