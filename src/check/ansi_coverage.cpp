#include "check/ansi_coverage.h"

#include <string>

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
