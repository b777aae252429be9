#include "check/identifier.h"

namespace rpo {

namespace {

constexpr size_t kInternationalLength = 13;
constexpr size_t kDomesticLength = 14;

// Keys of the two forms never meet: the form sits in the top bits.
constexpr uint64_t kInternationalTag = uint64_t{1} << 62;
constexpr uint64_t kDomesticTag = uint64_t{2} << 62;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLatinCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }

// The Latin capital a letter place holds (a look-alike read as Latin); 0 when it holds none.
char16_t LetterIn(char16_t c) { return IsLatinCapital(c) ? c : LatinLookAlike(c); }

// The service ranges, by first letter: the second letters it may take, as the range [from, to].
struct Range {
  char16_t from;
  char16_t to;
};
// Service ranges (C parcels, E EMS, H e-commerce, L express letters, M bags, Q business reply, R
// registered, U customs-controlled letters, V insured) and those for domestic, bilateral and
// multilateral use (AV-AZ, B, D, GA, GD, N, P, Z). The rest is unassigned or reserved.
bool InRanges(char16_t first, char16_t second) {
  const auto in = [second](Range r) { return second >= r.from && second <= r.to; };
  constexpr Range kAll{u'A', u'Z'};
  switch (first) {
    case u'A':
      return in({u'V', u'Z'});
    case u'B':
    case u'C':
    case u'D':
    case u'E':
    case u'H':
    case u'L':
    case u'M':
    case u'N':
    case u'P':
    case u'R':
    case u'U':
    case u'V':
    case u'Z':
      return in(kAll);
    case u'G':
      return second == u'A' || second == u'D';
    case u'Q':
      return in({u'A', u'M'});
    default:
      return false;
  }
}

FormFault InternationalFault(TextView id) {
  FormFault fault;
  fault.length = static_cast<uint32_t>(id.size());
  if (id.size() != kInternationalLength) return fault;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool digitPlace = i >= 2 && i <= 10;
    const bool fits = digitPlace ? IsDigit(id[i]) : LetterIn(id[i]) != 0;
    if (!fits) {
      fault.position = static_cast<uint32_t>(i + 1);
      fault.character = id[i];
      fault.digitWanted = digitPlace;
      return fault;
    }
  }
  return fault;  // not reached for an identifier that failed the form
}

FormFault DomesticFault(TextView id) {
  FormFault fault;
  fault.domesticMeant = true;
  fault.length = static_cast<uint32_t>(id.size());
  if (id.size() != kDomesticLength) return fault;
  for (size_t i = 0; i < id.size(); ++i) {
    if (!IsDigit(id[i])) {
      fault.position = static_cast<uint32_t>(i + 1);
      fault.character = id[i];
      fault.digitWanted = true;
      return fault;
    }
  }
  return fault;
}

bool CheckInternational(TextView id, IdentifierVerdict& v) {
  if (id.size() != kInternationalLength) return false;
  char16_t letters[4];
  constexpr size_t kLetterPlaces[4] = {0, 1, 11, 12};
  uint16_t cyrillic = 0;
  for (size_t n = 0; n < 4; ++n) {
    const char16_t c = id[kLetterPlaces[n]];
    if (IsLatinCapital(c)) {
      letters[n] = c;
    } else if (const char16_t latin = LatinLookAlike(c); latin != 0) {
      letters[n] = latin;
      cyrillic = static_cast<uint16_t>(cyrillic | (1u << kLetterPlaces[n]));
    } else {
      return false;
    }
  }
  uint64_t number = 0;
  for (size_t i = 2; i <= 10; ++i) {
    if (!IsDigit(id[i])) return false;
    number = number * 10 + static_cast<uint64_t>(id[i] - u'0');
  }
  v.kind = IdentifierKind::International;
  v.service[0] = letters[0];
  v.service[1] = letters[1];
  v.cyrillicPlaces = cyrillic;
  v.writtenDigit = id[10];
  v.rightDigit = static_cast<char16_t>(u'0' + InternationalCheckDigit(id.substr(2, 8)));
  uint64_t packedLetters = 0;
  for (const char16_t letter : letters) packedLetters = packedLetters * 32 + static_cast<uint64_t>(letter - u'A');
  v.key = kInternationalTag | (packedLetters << 30) | number;  // 9 digits take 30 bits
  return true;
}

bool CheckDomestic(TextView id, IdentifierVerdict& v) {
  if (id.size() != kDomesticLength) return false;
  uint64_t number = 0;
  for (const char16_t c : id) {
    if (!IsDigit(c)) return false;
    number = number * 10 + static_cast<uint64_t>(c - u'0');
  }
  v.kind = IdentifierKind::Domestic;
  v.writtenDigit = id[13];
  v.rightDigit = static_cast<char16_t>(u'0' + DomesticCheckDigit(id.substr(0, 13)));
  v.key = kDomesticTag | number;
  return true;
}

}  // namespace

int InternationalCheckDigit(TextView serial) {
  constexpr int kWeights[8] = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += (serial[i] - u'0') * kWeights[i];
  const int check = 11 - sum % 11;
  if (check == 10) return 0;
  if (check == 11) return 5;
  return check;
}

int DomesticCheckDigit(TextView first13) {
  int sum = 0;
  // Places are counted from 1: the odd ones sit at even indexes.
  for (size_t i = 0; i < 13; ++i) sum += (first13[i] - u'0') * (i % 2 == 0 ? 3 : 1);
  return (10 - sum % 10) % 10;
}

char16_t LatinLookAlike(char16_t unit) {
  switch (unit) {
    case u'А':
      return u'A';
    case u'В':
      return u'B';
    case u'Е':
      return u'E';
    case u'К':
      return u'K';
    case u'М':
      return u'M';
    case u'Н':
      return u'H';
    case u'О':
      return u'O';
    case u'Р':
      return u'P';
    case u'С':
      return u'C';
    case u'Т':
      return u'T';
    case u'У':
      return u'Y';
    case u'Х':
      return u'X';
    case u'\u0405':  // Ѕ
      return u'S';
    case u'\u0406':  // І
      return u'I';
    case u'\u0408':  // Ј
      return u'J';
    default:
      return 0;
  }
}

bool KnownServiceLetters(char16_t first, char16_t second) {
  return IsLatinCapital(first) && IsLatinCapital(second) && InRanges(first, second);
}

Text IdentifierOfKey(uint64_t key) {
  const auto digits = [](uint64_t number, size_t count) {
    Text text(count, u'0');
    for (size_t i = count; i-- > 0; number /= 10) text[i] = static_cast<char16_t>(u'0' + number % 10);
    return text;
  };
  if ((key & (uint64_t{3} << 62)) == kDomesticTag) return digits(key & ~kDomesticTag, kDomesticLength);
  const uint64_t letters = (key & ~kInternationalTag) >> 30;
  const auto letter = [letters](int n) { return static_cast<char16_t>(u'A' + ((letters >> (5 * (3 - n))) & 31)); };
  Text text{letter(0), letter(1)};
  text += digits(key & ((uint64_t{1} << 30) - 1), 9);
  text += letter(2);
  text += letter(3);
  return text;
}

IdentifierVerdict CheckIdentifier(TextView identifier) {
  IdentifierVerdict v;
  if (identifier.empty()) return v;
  if (CheckDomestic(identifier, v) || CheckInternational(identifier, v)) return v;
  v.kind = IdentifierKind::Other;
  v.form = IsDigit(identifier[0]) ? DomesticFault(identifier) : InternationalFault(identifier);
  return v;
}

}  // namespace rpo
