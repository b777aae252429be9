#include "platform/unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/codepage_tables.inc"
#include "platform/lower_table.inc"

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
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Runs of ASCII are the common case.
    if (*p < 0x80) {
      out += static_cast<char16_t>(*p++);
      continue;
    }
    const unsigned char lead = *p;
    uint32_t cp = 0;
    int extra = 0;
    uint32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      cp = lead & 0x1F, extra = 1, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      cp = lead & 0x0F, extra = 2, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      cp = lead & 0x07, extra = 3, min = 0x10000;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return true;
}

CodePage::CodePage(const char16_t* upper) {
  auto encode = std::make_shared<std::array<unsigned char, 65536>>();
  encode->fill(0);
  for (int b = 0; b < 256; ++b) {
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
