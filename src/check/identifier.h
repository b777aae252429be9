#pragma once

#include <cstdint>

#include "platform/text.h"

namespace rpo {

// The postal identifier of a record, the third field: international ones of 13 characters (two service
// letters, eight serial digits, a check digit, two country letters) and domestic ones of 14 digits (the
// office's postcode, a month, an item number, a check digit).
enum class IdentifierKind : uint8_t {
  Empty,
  International,  // the international form; look-alike Cyrillic letters where Latin ones belong count
  Domestic,       // 14 digits
  Other,          // neither form
};

// The check digit over an international identifier's eight serial digits: weights 8 6 4 2 3 5 9 7,
// C = 11 - (sum mod 11), 10 giving 0 and 11 giving 5. `serial` holds eight ASCII digits.
int InternationalCheckDigit(TextView serial);
// The check digit over a domestic identifier's first thirteen digits: three times the digits in odd
// places plus those in even places, C = (10 - sum mod 10) mod 10. `first13` holds 13 ASCII digits.
int DomesticCheckDigit(TextView first13);
// The Latin capital that a Cyrillic capital looks just like (А for A, Р for P ...); 0 for any other unit.
char16_t LatinLookAlike(char16_t unit);
// Whether two Latin service letters lie in a range that the international standard assigns, to a
// service or to domestic and bilateral use.
bool KnownServiceLetters(char16_t first, char16_t second);

// Why an identifier has neither form. Its first character decides which form was meant: a digit the
// domestic one, anything else the international one.
struct FormFault {
  bool domesticMeant = false;
  uint32_t length = 0;       // in UTF-16 code units
  uint32_t position = 0;     // 1-based place of the first character out of place; 0: the length is wrong
  char16_t character = 0;    // the character there
  bool digitWanted = false;  // a digit belongs there (otherwise a Latin capital)
};

// Everything the check finds in one identifier.
struct IdentifierVerdict {
  IdentifierKind kind = IdentifierKind::Empty;
  FormFault form;  // Other
  // International: the service letters, read as Latin where a Cyrillic look-alike stands.
  char16_t service[2] = {};
  // International: bit i set where character i + 1 is a Cyrillic look-alike of a Latin capital.
  uint16_t cyrillicPlaces = 0;
  // International and Domestic: the check digit written and the right one.
  char16_t writtenDigit = 0;
  char16_t rightDigit = 0;
  // International and Domestic: the identifier packed into a number (look-alikes read as Latin), equal
  // for equal identifiers and different for different ones.
  uint64_t key = 0;

  bool CheckDigitWrong() const { return writtenDigit != rightDigit; }
  bool ServiceUnknown() const {
    return kind == IdentifierKind::International && !KnownServiceLetters(service[0], service[1]);
  }
};

IdentifierVerdict CheckIdentifier(TextView identifier);

// The identifier that a verdict's key was packed from, written with Latin letters only.
Text IdentifierOfKey(uint64_t key);

}  // namespace rpo
