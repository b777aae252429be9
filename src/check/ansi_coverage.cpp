#include "check/ansi_coverage.h"

#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"

namespace rpo {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the code page writes `text` so that it reads back unchanged.
bool RoundTrips(Platform& platform, TextView text) {
  std::string bytes;
  platform.EncodeAnsi(text, bytes);
  Text back;
  platform.DecodeAnsi(bytes, back);
  return back == text;
}

}  // namespace

AnsiCoverage::AnsiCoverage(Platform& platform) : platform_(platform) {
  std::string bytes;
  Text back;
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const auto c = static_cast<char16_t>(unit);
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
    bytes.clear();
    back.clear();
    platform.EncodeAnsi(TextView(&c, 1), bytes);
    platform.DecodeAnsi(bytes, back);
    if (back.size() == 1 && back[0] == c) held_[unit >> 6] |= uint64_t{1} << (unit & 63);
  }
  const auto whole = [this](char16_t from, char16_t to) {
    for (char16_t c = from; c <= to; ++c) {
      if (!Holds(c)) return false;
    }
    return true;
  };
  asciiWhole_ = whole(0, 0x7F);
  cyrillicWhole_ = whole(0x410, 0x44F);
}

bool AnsiCoverage::EightPlain(const char16_t* at) const {
#if defined(__SSE2__)
  if (!asciiWhole_) return false;
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i zero = _mm_setzero_si128();
  // Unsigned: a unit is at most 0x7F when subtracting 0x7F with saturation leaves 0.
  __m128i plain = _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(0x7F)), zero);
  if (cyrillicWhole_) {
    const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(0x410));
    plain = _mm_or_si128(plain, _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(0x3F)), zero));
  }
  return _mm_movemask_epi8(plain) == 0xFFFF;
#else
  (void)at;
  return false;
#endif
}

bool AnsiCoverage::HoldsPair(char16_t high, char16_t low) const {
  const char16_t pair[2] = {high, low};
  return RoundTrips(platform_, TextView(pair, 2));
}

size_t AnsiCoverage::CharacterLength(TextView text, size_t at) {
  return at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]) ? 2 : 1;
}

size_t AnsiCoverage::FindUnheld(TextView text, size_t from) const {
  for (size_t i = from; i < text.size(); ++i) {
    while (i + 8 <= text.size() && EightPlain(text.data() + i)) i += 8;
    if (i == text.size()) break;
    const char16_t c = text[i];
    if (Holds(c)) continue;
    if (CharacterLength(text, i) == 2) {
      if (HoldsPair(c, text[i + 1])) {
        ++i;
        continue;
      }
    }
    return i;
  }
  return TextView::npos;
}

}  // namespace rpo
