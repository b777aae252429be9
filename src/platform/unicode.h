#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace rpo {

// The Unicode simple lower-case mapping of one UTF-16 code unit (surrogates lower to themselves).
char16_t LowerUnit(char16_t unit);

// Strict UTF-8: appends the text to `out`; false on any invalid sequence (overlong forms, surrogates,
// values above U+10FFFF, stray or missing continuation bytes).
bool DecodeUtf8Strict(std::string_view bytes, Text& out);

// A single-byte code page held in a built-in table.
class CodePage {
 public:
  // "windows-1251" (also "cp1251", "1251"), "windows-1252" (also "cp1252", "1252"); case-insensitive.
  static std::optional<CodePage> ByName(std::string_view name);

  void Decode(std::string_view bytes, Text& out) const;
  // A character the code page cannot hold becomes `replacement`; a surrogate pair counts as one character.
  void Encode(TextView text, std::string& out, char replacement = '?') const;
  // What each byte decodes to.
  const std::array<char16_t, 256>& DecodeTable() const { return decode_; }

 private:
  explicit CodePage(const char16_t* upper);
  std::array<char16_t, 256> decode_{};
  std::shared_ptr<const std::array<unsigned char, 65536>> encode_;  // 0 marks "not representable" (but for U+0000)
};

}  // namespace rpo
