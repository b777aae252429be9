#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace rpo {

class Platform;

// Which characters the ANSI code page holds: those that a save writes and a later read gives back
// unchanged. Any other one a save turns into the replacement character (or, on Windows, into a
// look-alike of the code page).
class AnsiCoverage {
 public:
  // Asks the platform's codec about every UTF-16 code unit once (a few milliseconds).
  explicit AnsiCoverage(Platform& platform);

  // The position of the first character in `text` that the code page does not hold, from `from` on;
  // TextView::npos when there is none. A surrogate pair is one character.
  size_t FindUnheld(TextView text, size_t from = 0) const;
  // The length of the character at `at` (2 for a surrogate pair, else 1).
  static size_t CharacterLength(TextView text, size_t at);

 private:
  bool Holds(char16_t unit) const { return ((held_[unit >> 6] >> (unit & 63)) & 1) != 0; }
  bool HoldsPair(char16_t high, char16_t low) const;

  // Whether eight units from `at` all lie in the ranges the code page holds whole (ASCII, and Cyrillic
  // А..я where it holds them): the quick pass over ordinary text.
  bool EightPlain(const char16_t* at) const;

  Platform& platform_;
  std::array<uint64_t, 1024> held_{};  // one bit a code unit; surrogates are never set
  bool asciiWhole_ = false;
  bool cyrillicWhole_ = false;
};

}  // namespace rpo
