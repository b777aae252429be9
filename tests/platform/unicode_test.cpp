/*
 * Tests the Unicode helpers. LowerUnit lowers a single UTF-16 code unit. DecodeUtf8Strict accepts
 * only well-formed UTF-8. Single-byte code pages, looked up by name, decode every byte and encode
 * characters they lack as '?'.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace rpo {
namespace {

TEST(LowerUnit, MapsLatinCyrillicAndGreekAndLeavesTheRest) {
  struct Case {
    char16_t in;
    char16_t out;
  };
  // Units without a single-unit lowercase, such as 0x00DF or a lone surrogate, stay as they are;
  // 0x0130 and the Kelvin sign map to plain ASCII letters.
  const Case cases[] = {
      {u'A', u'a'}, {u'Z', u'z'},   {u'a', u'a'},     {u'0', u'0'},     {u'|', u'|'},
      {u'А', u'а'}, {u'Я', u'я'},   {u'Ё', u'ё'},     {u'Ї', u'ї'},     {u'Σ', u'σ'},
      {u'ё', u'ё'}, {0x0130, u'i'}, {0xD800, 0xD800}, {0x00DF, 0x00DF}, {0x212A /* Kelvin */, u'k'},
  };
  // std::hex prints the failing input unit in hexadecimal.
  for (const auto& c : cases) EXPECT_EQ(LowerUnit(c.in), c.out) << std::hex << int(c.in);
}

TEST(DecodeUtf8Strict, AcceptsValidAndRejectsEveryKindOfInvalidSequence) {
  Text out;
  // The input mixes one-, two-, three- and four-byte sequences; the four-byte one becomes a
  // surrogate pair in out.
  EXPECT_TRUE(DecodeUtf8Strict("a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, u"aЖ€\U0001F600");
  const char* invalid[] = {
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\x80",              // stray continuation
      "\xD0",              // cut short
      "\xE2\x82",          // cut short
      "\xD0\x41",          // missing continuation
      "\xFF",
  };
  for (const char* bytes : invalid) {
    Text ignored;
    // Only the false result is checked; what the output holds after a failure is not.
    EXPECT_FALSE(DecodeUtf8Strict(bytes, ignored)) << bytes;
  }
}

TEST(CodePage, Windows1251RoundTripsEveryByteAndReplacesTheRest) {
  const auto cp = CodePage::ByName("Windows-1251");
  // ByName gives a value that tests false for an unknown name, as the "koi9" check at the end
  // shows.
  ASSERT_TRUE(cp);
  std::string all;
  // All 256 bytes in order, so decoded[b] is the character of byte b.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  Text decoded;
  cp->Decode(all, decoded);
  ASSERT_EQ(decoded.size(), 256u);
  EXPECT_EQ(decoded[0xC0], u'А');
  EXPECT_EQ(decoded[0xA8], u'Ё');
  EXPECT_EQ(decoded[0xB9], u'№');
  // A byte the code page leaves undefined decodes to the code point with the same number, which
  // lets Encode return it and keeps the full round trip below exact.
  EXPECT_EQ(decoded[0x98], 0x0098);  // undefined in the code page
  std::string encoded;
  cp->Encode(decoded, encoded);
  EXPECT_EQ(encoded, all);

  std::string replaced;
  // The euro sign has a byte in this code page; ü has none. The four-byte character, two code
  // units, gives a single '?'.
  cp->Encode(u"a€ü\U0001F600b", replaced);
  EXPECT_EQ(replaced, "a\x88??b");
  EXPECT_FALSE(CodePage::ByName("koi9"));
}

}  // namespace
}  // namespace rpo
