// The ANSI code page (1251 on the test system), strict UTF-8 and the lowering through the Win32 backend.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "win_test_support.h"

namespace rpo {
namespace {

TEST(Win32Text, TheAnsiCodePageIs1251AndRoundTripsEveryByte) {
  ASSERT_EQ(::GetACP(), 1251u) << "the tests run on a Russian system (LC_ALL=ru_RU.UTF-8 under Wine)";
  const auto platform = CreateSystemPlatform();
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  Text decoded;
  platform->DecodeAnsi(all, decoded);
  ASSERT_EQ(decoded.size(), 256u);
  EXPECT_EQ(decoded.substr(0xC0, 4), u"АБВГ");
  EXPECT_EQ(decoded[0xA8], u'Ё');
  EXPECT_EQ(decoded[0xB8], u'ё');
  EXPECT_EQ(decoded[0x88], u'€');
  std::string encoded;
  platform->EncodeAnsi(decoded, encoded);
  EXPECT_EQ(encoded, all);
}

TEST(Win32Text, ACharacterOutsideTheCodePageBecomesAQuestionMark) {
  const auto platform = CreateSystemPlatform();
  std::string out = "x";
  platform->EncodeAnsi(u"Привет|中|ß", out);
  EXPECT_EQ(out, "x\xCF\xF0\xE8\xE2\xE5\xF2|?|?");
}

TEST(Win32Text, StrictUtf8AcceptsValidTextAndRejectsInvalidSequences) {
  const auto platform = CreateSystemPlatform();
  Text out = u">";
  EXPECT_TRUE(platform->DecodeUtf8("\xD0\x9F\xD1\x80\xD0\xB8|\xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, u">При|\U0001F600");
  Text empty;
  EXPECT_TRUE(platform->DecodeUtf8("", empty));
  EXPECT_EQ(empty, u"");

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case invalid[] = {
      {"stray continuation byte", "a\x80z"},    {"overlong slash", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"}, {"encoded surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},   {"cut short at the end", "ab\xD0"},
      {"lead byte F8", "\xF8\x88\x80\x80\x80"},
  };
  for (const Case& c : invalid) {
    Text ignored;
    EXPECT_FALSE(platform->DecodeUtf8(c.bytes, ignored)) << c.name;
  }
}

// Every UTF-16 code unit lowered by CharLowerBuffW and by the built-in table of the Linux build. Where
// the system's table differs, the units are listed; the letters of Latin, Greek and Cyrillic text must
// agree. Wine 8 differs on ten units, none of them such a letter: U+0130 (capital I with dot), the
// title-case digraphs U+01C5, U+01C8, U+01CB, U+01F2, U+03F4 (theta symbol), U+1E9E (capital sharp s),
// and the letter-like symbols U+2126, U+212A, U+212B.
TEST(Win32Text, LoweringAgreesWithTheBuiltInTable) {
  const auto platform = CreateSystemPlatform();
  Text all(0x10000, u'\0');
  for (size_t u = 0; u < all.size(); ++u) all[u] = static_cast<char16_t>(u);
  Text lowered(all.size(), u'\0');
  platform->Lower(all, lowered.data());

  std::vector<unsigned> differing;
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (lowered[u] != LowerUnit(static_cast<char16_t>(u))) differing.push_back(u);
  }
  std::string ranges;
  for (size_t i = 0; i < differing.size();) {
    size_t j = i;
    while (j + 1 < differing.size() && differing[j + 1] == differing[j] + 1) ++j;
    char piece[32];
    std::snprintf(piece, sizeof piece, i == j ? "%04X " : "%04X-%04X ", differing[i], differing[j]);
    ranges += piece;
    i = j + 1;
  }
  std::printf("CharLowerBuffW differs from the built-in table on %zu code units: %s\n", differing.size(),
              ranges.c_str());
  RecordProperty("differing_units", ranges);

  const std::pair<unsigned, unsigned> mustAgree[] = {{0x0000, 0x012F},
                                                     {0x0131, 0x017F},   // Basic Latin, Latin-1, Latin Extended-A
                                                     {0x0370, 0x03EF},   // Greek
                                                     {0x0400, 0x052F}};  // Cyrillic and its supplement
  for (unsigned u : differing) {
    for (const auto& [first, last] : mustAgree) {
      EXPECT_FALSE(u >= first && u <= last) << std::hex << "U+" << u << ": system " << unsigned(lowered[u])
                                            << ", built-in " << unsigned(LowerUnit(static_cast<char16_t>(u)));
    }
  }
  EXPECT_EQ(lowered.substr(u'A', 3), u"abc");
  EXPECT_EQ(lowered[u'Ё'], u'ё');
  EXPECT_EQ(lowered[u'Я'], u'я');
  EXPECT_EQ(lowered[u'Σ'], u'σ');
  EXPECT_EQ(lowered[u'я'], u'я');
}

}  // namespace
}  // namespace rpo
