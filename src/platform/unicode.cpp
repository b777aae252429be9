#include "platform/unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/codepage_tables.inc"
#include "platform/lower_table.inc"
#include "platform/utf8.h"

namespace rpo {

namespace {

const std::array<char16_t, 65536>& LowerTable() {
  static const auto* table = [] {
    auto* t = new std::array<char16_t, 65536>;
    for (size_t i = 0; i < t->size(); ++i) (*t)[i] = static_cast<char16_t>(i);
    for (const auto& pair : detail::kLowerPairs) (*t)[pair[0]] = pair[1];
    return t;
  }();
  return *table;
}

}  // namespace

char16_t LowerUnit(char16_t unit) { return LowerTable()[unit]; }

bool DecodeUtf8Strict(std::string_view bytes, Text& out) {
  return utf8::Decode(bytes, out, [](unsigned char, Text&) { return false; });
}

CodePage::CodePage(const char16_t* upper) {
  auto encode = std::make_shared<std::array<unsigned char, 65536>>();
  encode->fill(0);
  for (size_t b = 0; b < 256; ++b) {
    const char16_t unit = b < 0x80 ? static_cast<char16_t>(b) : upper[b - 0x80];
    decode_[b] = unit;
    if ((*encode)[unit] == 0) (*encode)[unit] = static_cast<unsigned char>(b);
  }
  encode_ = std::move(encode);
}

std::optional<CodePage> CodePage::ByName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "windows-1251" || lower == "cp1251" || lower == "1251") return CodePage(detail::kWindows1251);
  if (lower == "windows-1252" || lower == "cp1252" || lower == "1252") return CodePage(detail::kWindows1252);
  return std::nullopt;
}

void CodePage::Decode(std::string_view bytes, Text& out) const {
  const size_t base = out.size();
  out.resize(base + bytes.size());
  char16_t* dst = out.data() + base;
  for (const char byte : bytes) *dst++ = decode_[static_cast<unsigned char>(byte)];
}

void CodePage::Encode(TextView text, std::string& out, char replacement) const {
  const auto& table = *encode_;
  const size_t base = out.size();
  out.resize(base + text.size());
  char* dst = out.data() + base;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const unsigned char byte = table[unit];
    if (byte != 0 || unit == 0) {
      *dst++ = static_cast<char>(byte);
      continue;
    }
    *dst++ = replacement;
    // A surrogate pair is one character: one replacement for both halves.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    }
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}

}  // namespace rpo
