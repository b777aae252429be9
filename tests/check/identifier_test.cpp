#include "check/identifier.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace rpo {
namespace {

// --- Valid identifiers: the worked examples and identifiers with known check digits ----------------

struct Valid {
  const char* name;
  Text identifier;
  IdentifierKind kind;
  char16_t checkDigit;  // worked out by hand
};

class ValidIdentifier : public testing::TestWithParam<Valid> {};

TEST_P(ValidIdentifier, IsOfItsKindWithTheRightCheckDigit) {
  const Valid& c = GetParam();
  const IdentifierVerdict v = CheckIdentifier(c.identifier);
  EXPECT_EQ(v.kind, c.kind);
  EXPECT_EQ(v.rightDigit, c.checkDigit);
  EXPECT_EQ(v.writtenDigit, c.checkDigit);
  EXPECT_FALSE(v.CheckDigitWrong());
  EXPECT_EQ(v.cyrillicPlaces, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ValidIdentifier,
                         testing::Values(
                             // S = 200, C = 11 - 2 = 9.
                             Valid{"RR473124829GB", u"RR473124829GB", IdentifierKind::International, u'9'},
                             // S = 155, C = 11 - 1 = 10, written 0.
                             Valid{"RA123456710RU", u"RA123456710RU", IdentifierKind::International, u'0'},
                             // S = 231, C = 11 - 0 = 11, written 5.
                             Valid{"RR287043775IN", u"RR287043775IN", IdentifierKind::International, u'5'},
                             // S = 0: C = 11, written 5.
                             Valid{"EA000000005RU", u"EA000000005RU", IdentifierKind::International, u'5'},
                             // The weights add up to 44, times 9: S = 396 = 36 x 11, C = 11, written 5.
                             Valid{"CP999999995CN", u"CP999999995CN", IdentifierKind::International, u'5'},
                             // Odd places 1,0,1,9,4,2,5 = 22, times 3 = 66; even places 4,0,2,3,0,1 = 10: 76, C = 4.
                             Valid{"Domestic14001293402154", u"14001293402154", IdentifierKind::Domestic, u'4'},
                             // Odd places 6,0,9,4,0,7,4 = 30, times 3 = 90; even places 2,0,1,7,1,5 = 16: 106, C = 4.
                             Valid{"Domestic62009147017544", u"62009147017544", IdentifierKind::Domestic, u'4'},
                             // Odd places 1,1,0,8,0,0,8 = 18, times 3 = 54; even places 0,0,0,6,0,0 = 6: 60, C = 0.
                             Valid{"Domestic10100086000080", u"10100086000080", IdentifierKind::Domestic, u'0'},
                             Valid{"DomesticAllZeros", u"00000000000000", IdentifierKind::Domestic, u'0'},
                             // Odd places 1,3,5,7,9,1,3 = 29, times 3 = 87; even places 2,4,6,8,0,2 = 22: 109, C = 1.
                             Valid{"Domestic12345678901231", u"12345678901231", IdentifierKind::Domestic, u'1'}),
                         [](const testing::TestParamInfo<Valid>& tc) { return std::string(tc.param.name); });

// --- Wrong check digits ------------------------------------------------------------------------------

struct WrongDigit {
  const char* name;
  Text identifier;
  char16_t written;
  char16_t right;
};

class WrongCheckDigit : public testing::TestWithParam<WrongDigit> {};

TEST_P(WrongCheckDigit, GivesTheRightOne) {
  const WrongDigit& c = GetParam();
  const IdentifierVerdict v = CheckIdentifier(c.identifier);
  EXPECT_TRUE(v.CheckDigitWrong());
  EXPECT_EQ(v.writtenDigit, c.written);
  EXPECT_EQ(v.rightDigit, c.right);
}

INSTANTIATE_TEST_SUITE_P(Examples, WrongCheckDigit,
                         testing::Values(WrongDigit{"International", u"RR473124820GB", u'0', u'9'},
                                         WrongDigit{"InternationalTenIsZero", u"RA123456711RU", u'1', u'0'},
                                         WrongDigit{"InternationalElevenIsFive", u"RR287043770IN", u'0', u'5'},
                                         WrongDigit{"Domestic", u"14001293402159", u'9', u'4'},
                                         WrongDigit{"DomesticZero", u"10100086000081", u'1', u'0'},
                                         // Two digits swapped: 8 6 4 2 3 5 9 7 over 4,3,7,1,2,4,8,2:
                                         // 32+18+28+2+6+20+72+14 = 192, 192 mod 11 = 5, C = 6.
                                         WrongDigit{"SwappedDigits", u"RR437124829GB", u'9', u'6'}),
                         [](const testing::TestParamInfo<WrongDigit>& tc) { return std::string(tc.param.name); });

// --- Neither form ---------------------------------------------------------------------------------

struct Malformed {
  const char* name;
  Text identifier;
  bool domesticMeant;
  uint32_t length;
  uint32_t position;  // 0: the length is wrong
  char16_t character;
  bool digitWanted;
};

class MalformedIdentifier : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedIdentifier, NamesWhatIsOutOfPlace) {
  const Malformed& c = GetParam();
  const IdentifierVerdict v = CheckIdentifier(c.identifier);
  ASSERT_EQ(v.kind, IdentifierKind::Other);
  EXPECT_EQ(v.form.domesticMeant, c.domesticMeant);
  EXPECT_EQ(v.form.length, c.length);
  EXPECT_EQ(v.form.position, c.position);
  if (c.position != 0) {
    EXPECT_EQ(v.form.character, c.character);
    EXPECT_EQ(v.form.digitWanted, c.digitWanted);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, MalformedIdentifier,
                         testing::Values(Malformed{"InternationalTooShort", u"RR47312482GB", false, 12, 0, 0, false},
                                         Malformed{"InternationalTooLong", u"RR4731248299GB", false, 14, 0, 0, false},
                                         Malformed{"LeadingBlank", u" RR473124829GB", false, 14, 0, 0, false},
                                         Malformed{"LowerCase", u"rr473124829gb", false, 13, 1, u'r', false},
                                         Malformed{"LowerCaseCountry", u"RR473124829gb", false, 13, 12, u'g', false},
                                         Malformed{"LetterAmongDigits", u"RR4731248X9GB", false, 13, 10, u'X', true},
                                         Malformed{"CyrillicOAmongDigits", u"RR47312482ОGB", false, 13, 11, u'О', true},
                                         Malformed{"CyrillicWithoutLatinTwin", u"ЯR473124829GB", false, 13, 1, u'Я',
                                                   false},
                                         Malformed{"DigitAsServiceLetter", u"R1473124829GB", false, 13, 2, u'1', false},
                                         Malformed{"DomesticTooShort", u"1400129340215", true, 13, 0, 0, false},
                                         Malformed{"DomesticTooLong", u"140012934021540", true, 15, 0, 0, false},
                                         Malformed{"DomesticWithLetter", u"1400129340215A", true, 14, 14, u'A', true},
                                         Malformed{"DomesticWithBlank", u"140012 3402154", true, 14, 7, u' ', true},
                                         Malformed{"OneCharacter", u"R", false, 1, 0, 0, false}),
                         [](const testing::TestParamInfo<Malformed>& tc) { return std::string(tc.param.name); });

TEST(CheckIdentifier, AnEmptyIdentifierIsEmpty) { EXPECT_EQ(CheckIdentifier(u"").kind, IdentifierKind::Empty); }

// --- Cyrillic letters where Latin ones belong -----------------------------------------------------

TEST(CheckIdentifier, ACyrillicLookAlikeCountsAsItsLatinLetterAndIsMarked) {
  // Р (U+0420) in place 2, С (U+0421) in place 12.
  const IdentifierVerdict v = CheckIdentifier(u"RР473124829СN");
  ASSERT_EQ(v.kind, IdentifierKind::International);
  EXPECT_EQ(v.cyrillicPlaces, (1u << 1) | (1u << 11));
  EXPECT_EQ(v.service[0], u'R');
  EXPECT_EQ(v.service[1], u'P');
  EXPECT_FALSE(v.CheckDigitWrong());
  EXPECT_EQ(v.key, CheckIdentifier(u"RP473124829CN").key);
}

TEST(CheckIdentifier, EveryLetterPlaceTakesALookAlike) {
  // Е, А, Н, Х: the look-alikes of E, A, H, X.
  const IdentifierVerdict v = CheckIdentifier(u"ЕА473124829НХ");
  ASSERT_EQ(v.kind, IdentifierKind::International);
  EXPECT_EQ(v.cyrillicPlaces, (1u << 0) | (1u << 1) | (1u << 11) | (1u << 12));
  EXPECT_EQ(v.key, CheckIdentifier(u"EA473124829HX").key);
}

TEST(LatinLookAlike, TheCyrillicCapitalsThatLookLatin) {
  const Text cyrillic = u"АВЕКМНОРСТУХЅІЈ";
  const Text latin = u"ABEKMHOPCTYXSIJ";
  for (size_t i = 0; i < cyrillic.size(); ++i) EXPECT_EQ(LatinLookAlike(cyrillic[i]), latin[i]) << i;
  for (const char16_t other : Text(u"БГДЁЖЗИЙЛПФЦЧШЩЪЫЬЭЮЯаеорсA1 ")) EXPECT_EQ(LatinLookAlike(other), 0) << int{other};
}

// --- Service letters ------------------------------------------------------------------------------

struct Service {
  const char* letters;
  bool known;
};

class ServiceLetters : public testing::TestWithParam<Service> {};

TEST_P(ServiceLetters, AreKnownWhereTheStandardAssignsThem) {
  const Service& c = GetParam();
  EXPECT_EQ(KnownServiceLetters(static_cast<char16_t>(c.letters[0]), static_cast<char16_t>(c.letters[1])), c.known);
  // And as an identifier's warning.
  Text identifier = u"XX473124829GB";
  identifier[0] = static_cast<char16_t>(c.letters[0]);
  identifier[1] = static_cast<char16_t>(c.letters[1]);
  EXPECT_EQ(CheckIdentifier(identifier).ServiceUnknown(), !c.known);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ServiceLetters,
    testing::Values(Service{"RA", true}, Service{"RZ", true}, Service{"EE", true}, Service{"CP", true},
                    Service{"VV", true}, Service{"LA", true}, Service{"UA", true}, Service{"MA", true},
                    Service{"HZ", true}, Service{"QA", true}, Service{"QM", true}, Service{"QN", false},
                    Service{"QZ", false}, Service{"AU", false}, Service{"AV", true}, Service{"AZ", true},
                    Service{"BA", true}, Service{"DZ", true}, Service{"GA", true}, Service{"GD", true},
                    Service{"GB", false}, Service{"FA", false}, Service{"IA", false}, Service{"JA", false},
                    Service{"KZ", false}, Service{"NA", true}, Service{"OA", false}, Service{"PA", true},
                    Service{"SA", false}, Service{"TA", false}, Service{"WA", false}, Service{"XA", false},
                    Service{"YA", false}, Service{"ZZ", true}),
    [](const testing::TestParamInfo<Service>& tc) { return std::string(tc.param.letters); });

// --- Keys for duplicates --------------------------------------------------------------------------

TEST(CheckIdentifier, KeysAreEqualExactlyForEqualIdentifiers) {
  const Text identifiers[] = {u"RR473124829GB",  u"RR473124820GB",  u"RS473124829GB",  u"RR473124829GC",
                              u"SR473124829GB",  u"RR573124829GB",  u"14001293402154", u"14001293402155",
                              u"04001293402154", u"00000000000000", u"AA000000000AA"};
  for (const Text& a : identifiers) {
    for (const Text& b : identifiers) {
      EXPECT_EQ(CheckIdentifier(a).key == CheckIdentifier(b).key, a == b) << ToUtf8(a) << " " << ToUtf8(b);
    }
  }
}

}  // namespace
}  // namespace rpo

namespace rpo {
namespace {

TEST(IdentifierOfKey, GivesBackTheIdentifierWithLatinLetters) {
  for (const Text id : {u"RR473124829GB", u"AA000000000AA", u"ZZ999999999ZZ", u"14001293402154", u"00000000000000",
                        u"99999999999999"}) {
    EXPECT_EQ(IdentifierOfKey(CheckIdentifier(id).key), id);
  }
  EXPECT_EQ(IdentifierOfKey(CheckIdentifier(u"RР473124829СN").key), u"RP473124829CN");
}

}  // namespace
}  // namespace rpo
