/*
 * Tests CellColoursFor, which picks a cell's fill and text colours from its row number, its
 * column-2 text and whether the row is selected. Each ColourCase runs as a separate named test.
 * Row 0 gets no colours at all. A column-2 text whose first unit is Latin capital R gets ColorR,
 * and one beginning with Latin capital E or C gets ColorEC; selection does not change either. Any
 * other text gets the ordinary Window colours, or Highlight colours when selected. That includes
 * lower case, Cyrillic look-alikes, a leading blank, an R not in first place, digits and the empty
 * text.
 */
#include "table/row_colour.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/test_support.h"

namespace rpo {
namespace {

using C = CellColour;

struct ColourCase {
  std::string name;
  int row;
  Text column2;
  bool selected;
  std::optional<CellColours> expected;
};

// gtest prints a parameter through PrintTo in failure messages; only the case name is printed, not
// the texts.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class CellColoursForTest : public testing::TestWithParam<ColourCase> {};

TEST_P(CellColoursForTest, GivesTheFillAndTextColour) {
  const ColourCase& c = GetParam();
  const std::optional<CellColours> got = CellColoursFor(c.row, c.column2, c.selected);
  // ASSERT rather than EXPECT, so that a missing optional is never dereferenced below.
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  // Both empty is the expected result for header rows, so there is nothing more to compare.
  if (!got) return;
  EXPECT_EQ(got->fill, c.expected->fill);
  EXPECT_EQ(got->text, c.expected->text);
}

// The four pairs the cases expect. A marked row keeps its own fill and WindowText even when
// selected, which kSelected does not.
const CellColours kRowR{C::ColorR, C::WindowText};
const CellColours kRowEC{C::ColorEC, C::WindowText};
const CellColours kOrdinary{C::Window, C::WindowText};
const CellColours kSelected{C::Highlight, C::HighlightText};

// The lambda turns each case name into the test's name, so names must be unique and use only
// letters, digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, CellColoursForTest,
                         testing::Values(ColourCase{"R", 1, u"RA123456785RU", false, kRowR},
                                         ColourCase{"RSelected", 5, u"RA123456785RU", true, kRowR},
                                         ColourCase{"ROnly", 2, u"R", false, kRowR},
                                         ColourCase{"E", 1, u"EE123456785RU", false, kRowEC},
                                         ColourCase{"ESelected", 1, u"EE123456785RU", true, kRowEC},
                                         ColourCase{"C", 3, u"CP123456785RU", false, kRowEC},
                                         ColourCase{"CSelected", 3, u"CP123456785RU", true, kRowEC},
                                         ColourCase{"LowerR", 1, u"ra123456785ru", false, kOrdinary},
                                         ColourCase{"LowerESelected", 1, u"ea123456785ru", true, kSelected},
                                         ColourCase{"LowerC", 1, u"cp1", false, kOrdinary},
                                         ColourCase{"CyrillicIe", 1, u"\u0415A123", false, kOrdinary},
                                         ColourCase{"CyrillicEsSelected", 1, u"\u0421A123", true, kSelected},
                                         ColourCase{"CyrillicEr", 1, u"\u0420A123", false, kOrdinary},
                                         ColourCase{"LeadingBlank", 1, u" RA123", false, kOrdinary},
                                         ColourCase{"RNotFirst", 1, u"ARE", false, kOrdinary},
                                         ColourCase{"Digits", 1, u"14500012345678", false, kOrdinary},
                                         ColourCase{"DigitsSelected", 1, u"14500012345678", true, kSelected},
                                         ColourCase{"Empty", 1, u"", false, kOrdinary},
                                         ColourCase{"EmptySelected", 1, u"", true, kSelected},
                                         ColourCase{"HeaderR", 0, u"RA1", false, std::nullopt},
                                         ColourCase{"HeaderSelected", 0, u"ШПИ", true, std::nullopt}),
                         [](const testing::TestParamInfo<ColourCase>& param) { return param.param.name; });

}  // namespace
}  // namespace rpo
