#include "table/display_text.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace rpo {
namespace {

struct ShownCase {
  const char* name;
  Text cell;
  Text shown;
};

TEST(DisplayText, ShowsUpTo4096UnitsAndMarksACut) {
  const Text x4095(4095, u'x');
  // x4095 and x4096 sit just below and exactly at the 4096-unit limit.
  const Text x4096(4096, u'x');
  // The emoji is two UTF-16 units, a high and a low surrogate.
  const Text pair = u"😀";
  // With 4095 x's the pair would fill units 4096 and 4097, so it is dropped whole. With 4094 x's
  // it ends at unit 4096 and stays. A lone low surrogate is one unit and is kept.
  const ShownCase cases[] = {
      {"empty", u"", u""},
      {"short", u"RA123|", u"RA123|"},
      {"exactly 4096", x4096, x4096},
      {"4097", x4096 + u"y", x4096 + u"…"},
      {"very long", x4096 + Text(1'000'000, u'z'), x4096 + u"…"},
      {"a pair across the cut goes whole", x4095 + pair + u"z", x4095 + u"…"},
      {"a pair just before the cut stays", Text(4094, u'x') + pair + u"z", Text(4094, u'x') + pair + u"…"},
      {"a low surrogate last before the cut stays", x4095 + Text(1, u'\xDC00') + u"z",
       x4095 + Text(1, u'\xDC00') + u"…"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(DisplayText(c.cell), c.shown) << c.name;
}

}  // namespace
}  // namespace rpo
