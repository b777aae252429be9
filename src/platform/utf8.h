#pragma once

// The one UTF-8 decoder and encoder of the platform layer, shared by the strict decoding of record
// files, the lenient decoding of messages and the lossless decoding of file names. Internal to
// src/platform.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace rpo::utf8 {

inline void AppendUnit(uint32_t cp, Text& out) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), appending to
// `out`. At a byte that does not begin a well-formed sequence, `invalid(byte, out)` decides: it appends
// what stands for that one byte and returns true to go on after it, or returns false to stop; Decode
// then returns false.
template <typename OnInvalid>
bool Decode(std::string_view bytes, Text& out, OnInvalid invalid) {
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
      cp = lead & 0x1Fu, extra = 1, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      cp = lead & 0x0Fu, extra = 2, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      cp = lead & 0x07u, extra = 3, min = 0x10000;
    }
    bool ok = extra > 0 && end - p > extra;
    if (ok) {
      for (int k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (p[k] & 0x3Fu);
      }
    }
    if (ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) [[likely]] {
      p += extra + 1;
      AppendUnit(cp, out);
      continue;
    }
    if (!invalid(lead, out)) return false;
    ++p;
  }
  return true;
}

// Encodes one code point, appending to `out`.
inline void AppendCodePoint(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Encodes UTF-16 text. A surrogate that is not part of a pair goes to `lone(unit, out)`, which
// appends what stands for it.
template <typename OnLone>
std::string Encode(TextView text, OnLone lone) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      lone(static_cast<char16_t>(cp), out);
      continue;
    }
    AppendCodePoint(cp, out);
  }
  return out;
}

}  // namespace rpo::utf8
