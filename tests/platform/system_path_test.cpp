/*
 * Checks the conversion between a file system's byte names and the program's UTF-16 Text.
 * FromSystemPath decodes valid UTF-8 and turns each byte it cannot decode into the low surrogate
 * 0xDC00 plus that byte; for example, 0x80 in "StrayContinuation" becomes 0xDC80. ToSystemPath
 * turns those surrogates back into the same bytes, so every name survives the round trip.
 * Surrogates that no decoding produces are written as the UTF-8 replacement character. FromUtf8
 * and ToUtf8, used for messages, show undecodable bytes as U+FFFD instead.
 */
#include "platform/system_path.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace rpo {
namespace {

struct NameCase {
  const char* name;
  std::string bytes;
  // One or more escaped surrogates where the bytes are not valid UTF-8; valid sequences decode to
  // their characters.
  Text text;  // what the program sees
};

// Names as file systems hand them over: UTF-8, and the single-byte names that Windows programs and
// archivers leave behind.
const NameCase kNames[] = {
    {"Ascii", "DATA.12F", u"DATA.12F"},
    {"Utf8Cyrillic", "\xD0\x94\xD0\xB0\xD0\xBD.12F", u"Дан.12F"},
    {"Utf8FourBytes", "\xF0\x9F\x98\x80.12F", u"\U0001F600.12F"},
    {"Cp1251", "\xC4\xE0\xED\xED\xFB\xE5.12F", u"\xDCC4\xDCE0\xDCED\xDCED\xDCFB\xDCE5.12F"},
    {"Cp866", "\x84\xA0\xAD\xAD\xEB\xA5.12F", u"\xDC84\xDCA0\xDCAD\xDCAD\xDCEB\xDCA5.12F"},
    {"Utf8BesideCp1251", "\xD0\x94-\xC4", u"Д-\xDCC4"},
    {"StrayContinuation", "a\x80z", u"a\xDC80z"},
    {"CutShortAtTheEnd", "a\xE2\x82", u"a\xDCE2\xDC82"},
    {"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
    {"AboveUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
    {"LeadWithoutContinuation",
     "\xD0"
     "A",
     u"\xDCD0"
     u"A"},
};

class SystemPathNames : public testing::TestWithParam<NameCase> {};

TEST_P(SystemPathNames, DecodeToTheProgramsTextAndBackToTheSameBytes) {
  const NameCase& c = GetParam();
  // Each case fixes the decoded form and also proves that encoding gives back exactly the original
  // bytes.
  EXPECT_EQ(FromSystemPath(c.bytes), c.text);
  EXPECT_EQ(ToSystemPath(c.text), c.bytes);
}

// The fourth argument names each instance after its name field, so a failure reports, for example,
// Names/SystemPathNames.DecodeToTheProgramsTextAndBackToTheSameBytes/Cp1251.
INSTANTIATE_TEST_SUITE_P(Names, SystemPathNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

// Covers 255 single bytes and 255 × 255 pairs. Zero never enters the string: second == 0 stands
// for the one-byte case, so first=0xC4, second=0 tests "\xC4" and second=0x80 tests "\xC4\x80".
TEST(SystemPath, EveryByteAndEveryPairOfBytesMakesTheRoundTrip) {
  for (int first = 1; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      std::string bytes{static_cast<char>(first)};
      if (second != 0) bytes += static_cast<char>(second);
      // ASSERT stops at the first failing input and prints its two numbers, instead of reporting
      // thousands of failures.
      ASSERT_EQ(ToSystemPath(FromSystemPath(bytes)), bytes) << first << " " << second;
    }
  }
}

TEST(SystemPath, SurrogatesThatNoNameDecodesToAreWrittenAsTheReplacementCharacter) {
  // 0xDC7F cannot come from decoding, because bytes below 0x80 are always plain ASCII.
  EXPECT_EQ(ToSystemPath(u"a\xDC7F"
                         u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(ToSystemPath(u"\xD800"), "\xEF\xBF\xBD");
  // A high surrogate followed by a low one is one character, so 0xDC80 here is not read as the
  // escaped byte 0x80.
  EXPECT_EQ(ToSystemPath(u"\xDBFF\xDC80"), "\xF4\x8F\xB2\x80");  // a pair is one character
}

TEST(SystemPath, MessagesStillShowTheReplacementCharacter) {
  // In messages, an undecodable byte shows as U+FFFD and is not kept.
  EXPECT_EQ(FromUtf8("a\xC4z"), u"a\uFFFDz");
  EXPECT_EQ(ToUtf8(u"a\xDCC4z"), "a\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace rpo
