/*
 * Cuts the record bytes into lines and fields as they arrive. Cut is called with each new end of
 * what has arrived, and Finish once with the final end; Finish moves the measures into the
 * RecordData. Each Cut first settles an LF owed to a CR at the previous end. It then scans whole
 * 64-byte blocks with SSE2 masks where wide_ asks for it, and the rest unit by unit. Both scans
 * call the same Separator and LineEnd, so they agree on every line and field. pos_, lineBegin_,
 * fieldBegin_ and adjust_ carry over between calls, and a line whose end has not arrived stays
 * open.
 */
#include "table/line_cutter.h"

#include <algorithm>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rpo {

namespace {

constexpr unsigned kCr = 13;
constexpr unsigned kLf = 10;
constexpr unsigned kNul = 0;
constexpr unsigned kBar = '|';

// Positions, lines and fields are counted in 32 bits.
constexpr uint64_t kMaxCount = std::numeric_limits<uint32_t>::max();

// Bytes per code unit: a UTF-16 unit takes two, and ANSI and UTF-8 step one byte at a time.
template <CellEncoding kEncoding>
constexpr size_t kUnit = kEncoding == CellEncoding::Utf16 ? 2 : 1;

template <CellEncoding kEncoding>
unsigned UnitAt(const unsigned char* bytes, size_t at) {
  // UTF-16 units are read little-endian: the second byte is the high one.
  if constexpr (kEncoding == CellEncoding::Utf16) return bytes[at] | (unsigned{bytes[at + 1]} << 8);
  return bytes[at];
}

#if defined(__SSE2__)
// One 64-byte block: which bytes (or, for UTF-16, the first bytes of which units) are "|", which end
// a line, and for UTF-8 which are continuation bytes and which begin four-byte sequences.
struct BlockMasks {
  uint64_t bars = 0;
  uint64_t ends = 0;
  uint64_t continuations = 0;
  uint64_t fourByteLeads = 0;
};

// Places the 16 lane bits of one 16-byte part at its offset in the block's mask: part 2, bytes 32
// to 47, gives bits 32 to 47.
uint64_t Mask(__m128i lanes, int part) {
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes))) << (16 * part);
}

template <CellEncoding kEncoding>
BlockMasks MasksOf(const unsigned char* p) {
  BlockMasks masks;
  for (int part = 0; part < 4; ++part) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + ptrdiff_t{16} * part));
    if constexpr (kEncoding == CellEncoding::Utf16) {
      masks.bars |= Mask(_mm_cmpeq_epi16(block, _mm_set1_epi16(kBar)), part);
      const __m128i ends = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16(kCr)), _mm_cmpeq_epi16(block, _mm_set1_epi16(kLf))),
          _mm_cmpeq_epi16(block, _mm_setzero_si128()));
      masks.ends |= Mask(ends, part);
    } else {
      masks.bars |= Mask(_mm_cmpeq_epi8(block, _mm_set1_epi8(kBar)), part);
      const __m128i ends = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(kCr)), _mm_cmpeq_epi8(block, _mm_set1_epi8(kLf))),
          _mm_cmpeq_epi8(block, _mm_setzero_si128()));
      masks.ends |= Mask(ends, part);
      if constexpr (kEncoding == CellEncoding::Utf8) {
        // As signed bytes: continuation bytes 0x80..0xBF are -128..-65, four-byte leads 0xF0.. are -16..-1.
        masks.continuations |= Mask(_mm_cmplt_epi8(block, _mm_set1_epi8(-64)), part);
        masks.fourByteLeads |= Mask(
            _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-17)), _mm_cmplt_epi8(block, _mm_setzero_si128())), part);
      }
    }
  }
  if constexpr (kEncoding == CellEncoding::Utf16) {
    // A unit's two bytes both match: keep the bit of its first byte.
    masks.bars &= 0x5555555555555555u;
    masks.ends &= 0x5555555555555555u;
  }
  return masks;
}

int64_t CountBits(uint64_t bits) { return __builtin_popcountll(bits); }
#endif

}  // namespace

// inner_ and last_ start with one entry, so the header's fields, measured while columns_ is still
// 0, have a slot. AddLine replaces both once the header is cut.
LineCutter::LineCutter(RecordData& data, size_t begin, bool wide, uint64_t memoryLimit)
    : data_(data),
      wide_(wide),
      memoryLimit_(memoryLimit),
      pos_(begin),
      lineBegin_(begin),
      fieldBegin_(begin),
      inner_(1),
      last_(1) {}

template <CellEncoding kEncoding>
uint32_t LineCutter::FieldLength(size_t at, int64_t adjust) const {
  const size_t bytes = at - fieldBegin_;
  if constexpr (kEncoding == CellEncoding::Utf16) return static_cast<uint32_t>(bytes / 2);
  // UTF-8 gives UTF-16 units: the field's bytes less its continuation bytes plus its four-byte
  // leads. For example, "aé😀" is 7 bytes with 4 continuations and 1 lead, so 7 − 3 = 4 units: a, é
  // and a surrogate pair.
  if constexpr (kEncoding == CellEncoding::Utf8)
    return static_cast<uint32_t>(static_cast<int64_t>(bytes) - (adjust - fieldAdjust_));
  return static_cast<uint32_t>(bytes);
}

template <CellEncoding kEncoding>
void LineCutter::Separator(size_t at, int64_t adjust) {
  const uint32_t length = FieldLength<kEncoding>(at, adjust);
  const uint32_t column = std::min(field_, columns_);
  // Entries hold the longest length plus one, so 0 means no field yet: fields of 0 and 3 units
  // leave 4. Fields past the header's count all land in the entry at columns_.
  if (inner_[column] <= length) inner_[column] = length + 1;
  ++field_;
  // The next field begins after the one-unit "|"; its UTF-8 adjust is the one at the separator,
  // since "|" is no continuation or lead.
  fieldBegin_ = at + kUnit<kEncoding>;
  fieldAdjust_ = adjust;
}

template <CellEncoding kEncoding>
size_t LineCutter::LineEnd(size_t at, int64_t adjust, size_t limit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data_.bytes.data());
  const unsigned c = UnitAt<kEncoding>(bytes, at);
  if (c == kNul) {
    // A NUL ends the text; it ends a line only where the line has begun.
    stopped_ = true;
    if (at == lineBegin_) return at;
  }
  const uint32_t length = FieldLength<kEncoding>(at, adjust);
  const uint32_t column = std::min(field_, columns_);
  // A line's last field is measured into last_; the fields before it went to inner_ in Separator.
  if (last_[column] <= length) last_[column] = length + 1;
  AddLine(at);
  if (stopped_) return at;
  constexpr size_t kStep = kUnit<kEncoding>;
  size_t next = at + kStep;
  if (c == kCr) {
    if (next + kStep <= limit) {
      if (UnitAt<kEncoding>(bytes, next) == kLf) next += kStep;
    } else {
      // The unit after the CR has not arrived: TakePendingLf settles it at the next Cut, or Finish
      // drops the wait.
      pendingCr_ = true;
    }
  }
  lineBegin_ = fieldBegin_ = next;
  fieldAdjust_ = adjust;
  field_ = 0;
  return next;
}

template <CellEncoding kEncoding>
void LineCutter::TakePendingLf(size_t limit) {
  constexpr size_t kStep = kUnit<kEncoding>;
  if (!pendingCr_ || pos_ + kStep > limit) return;
  pendingCr_ = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data_.bytes.data());
  if (UnitAt<kEncoding>(bytes, pos_) == kLf) {
    pos_ += kStep;
    lineBegin_ = fieldBegin_ = pos_;
  }
}

template <CellEncoding kEncoding>
void LineCutter::CutBlocks(size_t limit) {
#if defined(__SSE2__)
  const auto* bytes = reinterpret_cast<const unsigned char*>(data_.bytes.data());
  // Only whole blocks within limit are scanned here; the rest is left to CutUnits.
  while (!stopped_ && pos_ + 64 <= limit) {
    const BlockMasks masks = MasksOf<kEncoding>(bytes + pos_);
    uint64_t events = masks.bars | masks.ends;
    // An LF that a CR before this block took.
    if (lineBegin_ > pos_) events &= ~uint64_t{0} << (lineBegin_ - pos_);
    while (events != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(events));
      const size_t at = pos_ + bit;
      int64_t adjust = 0;
      if constexpr (kEncoding == CellEncoding::Utf8) {
        const uint64_t below = (uint64_t{1} << bit) - 1;
        // The event's adjust is adjust_ at the block's start plus the counts in the bytes below
        // its bit, so FieldLength gives what CutUnits would.
        adjust = adjust_ + CountBits(masks.continuations & below) - CountBits(masks.fourByteLeads & below);
      }
      if ((masks.bars >> bit) & 1u) {
        Separator<kEncoding>(at, adjust);
        events &= events - 1;
        continue;
      }
      const size_t next = LineEnd<kEncoding>(at, adjust, limit);
      if (stopped_) {
        pos_ = at;
        return;
      }
      const size_t skip = next - pos_;
      // Drops the events before where the scan goes on, such as the LF a CR took: a CR at bit 10
      // and an LF at 11 give a skip of 12. A skip of 64 or more would be an undefined shift, so it
      // clears everything.
      events = skip >= 64 ? 0 : events & (~uint64_t{0} << skip);
    }
    // The whole block's counts carry into adjust_ for the next block.
    if constexpr (kEncoding == CellEncoding::Utf8)
      adjust_ += CountBits(masks.continuations) - CountBits(masks.fourByteLeads);
    // A CR at the block's end may have taken the LF after it.
    pos_ = std::max(pos_ + 64, lineBegin_);
  }
#else
  (void)limit;
#endif
}

template <CellEncoding kEncoding>
void LineCutter::CutUnits(size_t limit) {
  constexpr size_t kStep = kUnit<kEncoding>;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data_.bytes.data());
  // For UTF-16, a final odd byte waits until its partner arrives.
  while (!stopped_ && pos_ + kStep <= limit) {
    const unsigned c = UnitAt<kEncoding>(bytes, pos_);
    if (c == kBar) {
      Separator<kEncoding>(pos_, adjust_);
    } else if (c == kCr || c == kLf || c == kNul) {
      // LineEnd returns where the scan goes on, past any LF the CR took, so pos_ is not stepped
      // again.
      pos_ = LineEnd<kEncoding>(pos_, adjust_, limit);
      continue;
    } else if constexpr (kEncoding == CellEncoding::Utf8) {
      // These are the same counts the block masks keep: +1 per continuation byte, −1 per four-byte
      // lead.
      if ((c & 0xC0u) == 0x80u) ++adjust_;
      if (c >= 0xF0u) --adjust_;
    }
    pos_ += kStep;
  }
}

void LineCutter::Cut(size_t available) {
  if (stopped_) return;
  // The encoding picks one instance of each scan, so the loops test no encoding per unit.
  auto cut = [&]<CellEncoding kEncoding>() {
    TakePendingLf<kEncoding>(available);
    // Without SSE2, CutBlocks does nothing and CutUnits scans everything.
    if (wide_) CutBlocks<kEncoding>(available);
    CutUnits<kEncoding>(available);
  };
  switch (data_.encoding) {
    case CellEncoding::Ansi:
      cut.template operator()<CellEncoding::Ansi>();
      break;
    case CellEncoding::Utf8:
      cut.template operator()<CellEncoding::Utf8>();
      break;
    case CellEncoding::Utf16:
      cut.template operator()<CellEncoding::Utf16>();
      break;
  }
}

void LineCutter::Finish(size_t end) {
  Cut(end);
  if (!stopped_) {
    // A CR at the very end has no LF after it; a line still open ends with the text.
    pendingCr_ = false;
    // Only a line holding scanned bytes is added. When the text ended with a line end, lineBegin_
    // is already at end, so no empty line follows.
    if (end > lineBegin_ && pos_ > lineBegin_) {
      const int64_t adjust = adjust_;
      uint32_t length = 0;
      switch (data_.encoding) {
        case CellEncoding::Ansi:
          length = FieldLength<CellEncoding::Ansi>(pos_, adjust);
          break;
        case CellEncoding::Utf8:
          length = FieldLength<CellEncoding::Utf8>(pos_, adjust);
          break;
        case CellEncoding::Utf16:
          length = FieldLength<CellEncoding::Utf16>(pos_, adjust);
          break;
      }
      const uint32_t column = std::min(field_, columns_);
      if (last_[column] <= length) last_[column] = length + 1;
      AddLine(pos_);
    }
  }
  // The header's columns only; the entry for fields beyond them goes.
  inner_.resize(columns_);
  last_.resize(columns_);
  data_.innerLongest = std::move(inner_);
  data_.lastLongest = std::move(last_);
}

void LineCutter::AddLine(size_t end) {
  auto& lines = data_.lines;
  // Capacity grows only through Grow, which checks the limits before push_back could reallocate.
  if (lines.size() == lines.capacity()) Grow();
  // The third member is the line's field count: its separators plus one.
  lines.push_back({static_cast<uint32_t>(lineBegin_), static_cast<uint32_t>(end), field_ + 1});
  if (lines.size() == 1) {
    // The header: from now on its fields are the columns that records are measured in. (A header of
    // more fields than rows and columns can count is refused by the table.)
    columns_ = field_ + 1 <= static_cast<uint32_t>(std::numeric_limits<int>::max()) ? field_ + 1 : 0;
    // The header's own measures are dropped: both lists restart from zeros, one entry per column
    // plus one for the fields beyond.
    inner_.assign(size_t{columns_} + 1, 0);
    last_.assign(size_t{columns_} + 1, 0);
  }
}

void LineCutter::Grow() {
  auto& lines = data_.lines;
  if (lines.size() >= kMaxCount) throw std::bad_alloc();
  // The capacity doubles, from at least 64 and capped at kMaxCount: a capacity of 64 asks for 128.
  const uint64_t wanted = std::min<uint64_t>(std::max<uint64_t>(uint64_t{lines.capacity()} * 2, 64), kMaxCount);
  constexpr uint64_t kPerLine = sizeof(RecordLine) + kTableBytesPerLine;
  // The check counts the data's byte capacity plus what the wanted lines cost in the data and the
  // table together.
  if (memoryLimit_ != 0 && data_.bytes.capacity() + wanted * kPerLine > memoryLimit_) {
    throw std::bad_alloc();
  }
  lines.reserve(static_cast<size_t>(wanted));
}

}  // namespace rpo
