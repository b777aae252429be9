#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/text.h"

namespace rpo::test {

// One text the user sees, as the program makes it, beside a literal copy of what it must be: the texts
// are kept exactly as the program has always shown them, so no change to one may pass unnoticed.
struct ShownText {
  std::string name;
  Text shown;
  Text expected;
};

inline void PrintTo(const ShownText& c, std::ostream* os) { *os << c.name; }

inline std::string ShownTextName(const testing::TestParamInfo<ShownText>& info) { return info.param.name; }

class ShownTexts : public testing::TestWithParam<ShownText> {};

}  // namespace rpo::test
