// The bytes a text becomes in the ANSI code page, the same on every system: this table runs on Linux (the
// built-in windows-1251) and under Wine (code page 1251 of a Russian system) with the same expectations.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace rpo {
namespace {

struct AnsiCase {
  const char* name;
  Text text;
  std::string bytes;
};

void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.name; }

const AnsiCase kCases[] = {
    {"Cyrillic", u"Привет, Ёж", "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6"},
    {"PunctuationOfTheCodePage", u"€–—…№«»§©°±", "\x88\x96\x97\x85\xB9\xAB\xBB\xA7\xA9\xB0\xB1"},
    {"NoBreakSpaceAndSoftHyphen", u"a\u00A0b\u00ADc",
     "a\xA0"
     "b\xAD"
     "c"},
    {"ControlCharactersAndNul", Text(u"\t\x01|\0|", 5), std::string("\t\x01|\0|", 5)},
    // Windows would give look-alikes ("u", "E", "A", "ss") without being told not to.
    {"LatinLettersWithMarksAreNoLookAlikes", u"üÉçñ", "????"},
    {"SharpS", u"Straße", "Stra?e"},
    {"FullwidthAndLigatures", u"ＡﬁⅣ", "???"},
    {"CjkAndGreek", u"中文λ", "???"},
    {"OneEmojiIsOneCharacter", u"a\U0001F600b", "a?b"},
    {"EmojiSideBySide", u"\U0001F600\U0001F4EE|", "??|"},
    {"PairAtTheEnd", u"ID\U00010348", "ID?"},
    {"LoneHighSurrogate", Text(u"x") + char16_t(0xD83D) + u"y", "x?y"},
    {"LoneLowSurrogate", Text(u"x") + char16_t(0xDE00) + u"y", "x?y"},
    {"HighSurrogateBeforeAPair", Text(u"x") + char16_t(0xD83D) + u"\U0001F600", "x??"},
    {"LoneSurrogateAtTheEnd", Text(u"x") + char16_t(0xD83D), "x?"},
    {"Empty", u"", ""},
};

class AnsiText : public testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiText, EncodesToTheSameBytesOnEverySystem) {
  const auto platform = CreateSystemPlatform();
  std::string out = ">";
  platform->EncodeAnsi(GetParam().text, out);
  EXPECT_EQ(out, ">" + GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AnsiCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rpo
