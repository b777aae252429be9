/*
 * Finds the fields of a record file's lines in its raw bytes and turns cells into UTF-16 text.
 * FieldBytes and LeadingFields locate "|" separators inside a RecordLine's range with NthBar,
 * which scans sixteen bytes at a time under SSE2 and may read into the zero padding past a line's
 * end. AppendText then decodes the chosen bytes by the data's encoding: through the ANSI byte
 * table, by hand from UTF-8, or copied as UTF-16 units.
 */
#include "table/record_data.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rpo {

namespace {

// Where the `nth` (from 1) "|" stands in [p, end), or end when there are fewer. The bytes up to 15
// beyond `end` may be read (a line never ends closer than the padding to the end of the bytes).
template <size_t kUnit>
const char* NthBar(const char* p, const char* end, uint32_t nth) {
#if defined(__SSE2__)
  const __m128i bar = kUnit == 1 ? _mm_set1_epi8('|') : _mm_set1_epi16('|');
  for (; p < end; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(kUnit == 1 ? _mm_cmpeq_epi8(block, bar) : _mm_cmpeq_epi16(block, bar)));
    // The 16-bit compare sets both mask bits of a matching unit; keeping only the even bits counts
    // each unit once, at its first byte, so p + ctz lands on the unit's start.
    if constexpr (kUnit == 2) mask &= 0x5555u;
    // In the last, partial block, bits at or past end are cleared: with end - p = 5 only bits 0 to
    // 4 (0x1F) remain.
    if (end - p < 16) mask &= (1u << (end - p)) - 1;
    // Clearing the lowest set bit each turn visits the bars in order, counting nth down.
    for (; mask != 0; mask &= mask - 1) {
      if (--nth == 0) return p + __builtin_ctz(mask);
    }
  }
  return end;
#else
  for (; p < end; p += kUnit) {
    // A UTF-16 bar is the little-endian unit: '|' followed by a zero byte.
    const bool isBar = kUnit == 1 ? *p == '|' : (p[0] == '|' && p[1] == 0);
    if (isBar && --nth == 0) return p;
  }
  return end;
#endif
}

const char* NthBarOf(const RecordData& data, const char* p, const char* end, uint32_t nth) {
  return data.encoding == CellEncoding::Utf16 ? NthBar<2>(p, end, nth) : NthBar<1>(p, end, nth);
}

size_t UnitSize(const RecordData& data) { return data.encoding == CellEncoding::Utf16 ? 2 : 1; }

// Valid UTF-8 (the reader has checked it) to UTF-16, up to `maxUnits` units or one more.
void AppendUtf8(const unsigned char* p, const unsigned char* end, Text& out, size_t maxUnits) {
  // A text has at most a unit a byte; a surrogate pair may end one unit beyond `maxUnits`.
  const size_t wanted = std::min<size_t>(static_cast<size_t>(end - p), maxUnits);
  const size_t base = out.size();
  // One slot more than wanted leaves room for the low surrogate of a pair whose high half lands at
  // limit - 1.
  out.resize(base + wanted + 1);
  char16_t* dst = out.data() + base;
  char16_t* const limit = dst + wanted;
  while (p < end && dst < limit) {
    const unsigned c = *p;
    if (c < 0x80) {
      *dst++ = static_cast<char16_t>(c);
      ++p;
    } else if (c < 0xE0) {
      *dst++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c < 0xF0) {
      *dst++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      const unsigned point = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      *dst++ = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
      p += 4;
    }
  }
  // Drops the spare slot and any room a multi-byte sequence did not fill.
  out.resize(static_cast<size_t>(dst - out.data()));
}

}  // namespace

CellBytes FieldBytes(const RecordData& data, const RecordLine& line, uint32_t field) {
  // A field past the line's count yields empty bytes with a null pointer.
  if (field >= line.fieldCount) return {};
  const char* const lineBegin = data.bytes.data() + line.begin;
  const char* const lineEnd = data.bytes.data() + line.end;
  const size_t unit = UnitSize(data);
  // Field n starts one unit after the nth bar: in "a|bc|d", field 2 starts after the second bar,
  // at 'd'.
  const char* begin = field == 0 ? lineBegin : NthBarOf(data, lineBegin, lineEnd, field) + unit;
  // The last field runs to the line end without a search; any other field ends at the next bar.
  const char* end = field + 1 == line.fieldCount ? lineEnd : NthBarOf(data, begin, lineEnd, 1);
  return {begin, static_cast<uint32_t>(end - begin)};
}

CellBytes LeadingFields(const RecordData& data, const RecordLine& line, uint32_t fields) {
  const char* const lineBegin = data.bytes.data() + line.begin;
  const char* const lineEnd = data.bytes.data() + line.end;
  // Field fields - 1 ends at the fields-th bar: fields = 2 on "a|bc|d" gives "a|bc".
  const char* end = fields >= line.fieldCount ? lineEnd : NthBarOf(data, lineBegin, lineEnd, fields);
  return {lineBegin, static_cast<uint32_t>(end - lineBegin)};
}

void AppendText(const RecordData& data, CellBytes cell, Text& out, size_t maxUnits) {
  switch (data.encoding) {
    case CellEncoding::Ansi: {
      const size_t n = std::min<size_t>(cell.size, maxUnits);
      const size_t base = out.size();
      out.resize(base + n);
      char16_t* dst = out.data() + base;
      const auto* src = reinterpret_cast<const unsigned char*>(cell.data);
      // Each byte decodes to exactly one unit, so maxUnits caps the bytes directly.
      for (size_t i = 0; i < n; ++i) dst[i] = data.ansi[src[i]];
      return;
    }
    case CellEncoding::Utf8: {
      const auto* src = reinterpret_cast<const unsigned char*>(cell.data);
      AppendUtf8(src, src + cell.size, out, maxUnits);
      return;
    }
    case CellEncoding::Utf16: {
      // Two bytes make one unit; the units are copied as stored.
      const size_t n = std::min<size_t>(cell.size / 2, maxUnits);
      const size_t base = out.size();
      out.resize(base + n);
      if (n != 0) std::memcpy(out.data() + base, cell.data, n * 2);
      return;
    }
  }
}

}  // namespace rpo
