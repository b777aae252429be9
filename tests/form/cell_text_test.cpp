#include "form/cell_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace rpo {
namespace {

struct FilterCase {
  std::string name;
  Text text;
  size_t caret;
  Text kept;
  size_t caretAfter;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class RemoveForbiddenTest : public testing::TestWithParam<FilterCase> {};

TEST_P(RemoveForbiddenTest, KeepsEverythingButTheFieldAndLineBreakers) {
  const FilterCase& c = GetParam();
  Text text = c.text;
  size_t caret = c.caret;
  const size_t removed = RemoveForbidden(text, &caret);
  EXPECT_EQ(text, c.kept);
  EXPECT_EQ(removed, c.text.size() - c.kept.size());
  EXPECT_EQ(caret, c.caretAfter);
}

const Text kWithNul(u"a\0b", 3);

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveForbiddenTest,
    testing::Values(FilterCase{"Empty", u"", 0, u"", 0}, FilterCase{"Plain", u"RA123", 2, u"RA123", 2},
                    FilterCase{"Bar", u"a|b", 3, u"ab", 2}, FilterCase{"OnlyBars", u"|||", 1, u"", 0},
                    FilterCase{"LineBreaks", u"a\r\nb\rc\nd", 0, u"abcd", 0}, FilterCase{"Nul", kWithNul, 2, u"ab", 1},
                    FilterCase{"CaretBetween", u"ab|c|d", 3, u"abcd", 2},
                    FilterCase{"BarRightAfterTheCaret", u"ab|c", 2, u"abc", 2},
                    FilterCase{"CaretAtTheEndAfterABar", u"ab|", 3, u"ab", 2},
                    FilterCase{"TabsAndBlanksStay", u"\t a \t", 5, u"\t a \t", 5},
                    FilterCase{"CyrillicAndOthersStay", u"Ёлка|ёж €", 9, u"Ёлкаёж €", 8},
                    FilterCase{"SurrogatesStay", u"\U0001F600|x", 4, u"\U0001F600x", 3}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace rpo
