#include "table/line_list.h"

#include <algorithm>
#include <limits>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/exception.h"
#include "platform/platform.h"

namespace rpo {

namespace {

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

constexpr size_t kChunk = size_t{4} << 20;

// Fills `buffer` from the reader as far as it goes; returns the bytes read (fewer only at the end).
size_t ReadFull(FileReader& reader, std::string& buffer) {
  size_t filled = 0;
  while (filled < buffer.size()) {
    const size_t n = reader.Read(buffer.data() + filled, buffer.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  return filled;
}

// How many bytes at the end of `bytes` form the start of a UTF-8 sequence that the next chunk completes.
size_t IncompleteUtf8Tail(std::string_view bytes) {
  const size_t lookback = std::min<size_t>(3, bytes.size());
  for (size_t back = 1; back <= lookback; ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back for its lead
    size_t need = 1;
    if (c >= 0xF0) {
      need = 4;
    } else if (c >= 0xE0) {
      need = 3;
    } else if (c >= 0xC0) {
      need = 2;
    }
    return need > back ? back : 0;
  }
  return 0;
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, Text& out) {
  const size_t units = bytes.size() / 2;
  const size_t base = out.size();
  out.resize(base + units);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  char16_t* dst = out.data() + base;
  for (size_t i = 0; i < units; ++i, p += 2) {
    dst[i] = bigEndian ? static_cast<char16_t>((p[0] << 8) | p[1]) : static_cast<char16_t>(p[0] | (p[1] << 8));
  }
}

// Decodes the file chunk by chunk, appending to `text`; after each chunk asks `more(encoding)` whether
// to go on. `reserve` sizes `text` for the whole file up front.
template <typename More>
void DecodeFile(Platform& platform, const Text& path, Text& text, bool reserve, More more) {
  const auto reader = platform.OpenForReading(path);
  const uint64_t size = reader->Size();
  std::string chunk(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(size, 4), kChunk)), '\0');
  size_t filled = ReadFull(*reader, chunk);

  std::string_view bytes(chunk.data(), filled);
  Encoding encoding = Encoding::Ansi;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = Encoding::Utf8;
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = Encoding::Utf16Le;
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = Encoding::Utf16Be;
    bytes.remove_prefix(2);
  }

  if (reserve) {
    text.reserve(static_cast<size_t>(encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be ? size / 2 : size));
    AdviseLargeBuffer(text.data(), text.capacity() * sizeof(char16_t));
  }
  std::string carry;  // bytes of a character that the next chunk completes
  for (;;) {
    const bool last = filled < chunk.size();
    std::string joined;
    if (!carry.empty()) {
      joined = carry + std::string(bytes);
      bytes = joined;
      carry.clear();
    }
    switch (encoding) {
      case Encoding::Ansi:
        platform.DecodeAnsi(bytes, text);
        break;
      case Encoding::Utf8: {
        const size_t tail = last ? 0 : IncompleteUtf8Tail(bytes);
        if (!platform.DecodeUtf8(bytes.substr(0, bytes.size() - tail), text)) throw Exception(kNoMappingMessage);
        carry.assign(bytes.substr(bytes.size() - tail));
        break;
      }
      case Encoding::Utf16Le:
      case Encoding::Utf16Be:
        // A final odd byte holds no whole code unit and is dropped.
        DecodeUtf16(bytes, encoding == Encoding::Utf16Be, text);
        if (!last && bytes.size() % 2 != 0) carry.assign(bytes.substr(bytes.size() - 1));
        break;
    }
    if (last || !more(encoding)) break;
    filled = ReadFull(*reader, chunk);
    bytes = std::string_view(chunk.data(), filled);
    if (filled == 0) {
      if (!carry.empty() && encoding == Encoding::Utf8) throw Exception(kNoMappingMessage);
      break;
    }
  }
}

// Appends the start of every field after the first of the line that begins at `p`, and returns where
// the line ends: its first CR, LF or NUL, or `end`. Eight code units at a time where the processor
// can: this runs over the whole text of files of hundreds of megabytes.
const char16_t* ScanLine(const char16_t* begin, const char16_t* p, const char16_t* end,
                         std::vector<uint32_t>& fieldStarts) {
#if defined(__SSE2__)
  const __m128i bar = _mm_set1_epi16(u'|');
  const __m128i thirteen = _mm_set1_epi16(13);
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Lanes that are "|", or at most 13 (where CR, LF and NUL are).
    const __m128i atMost13 = _mm_cmpeq_epi16(_mm_subs_epu16(units, thirteen), zero);
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, bar), atMost13)));
    while (mask != 0) {
      const unsigned lane = static_cast<unsigned>(__builtin_ctz(mask)) / 2;
      const char16_t c = p[lane];
      if (c == u'|') {
        fieldStarts.push_back(static_cast<uint32_t>(p + lane - begin + 1));
      } else if (c == 13 || c == 10 || c == 0) {
        return p + lane;
      }
      mask &= ~(3u << (lane * 2));
    }
    p += 8;
  }
#endif
  for (; p < end; ++p) {
    const char16_t c = *p;
    if (c <= 13 && (c == 13 || c == 10 || c == 0)) break;
    if (c == u'|') fieldStarts.push_back(static_cast<uint32_t>(p - begin + 1));
  }
  return p;
}

}  // namespace

Text ReadRecordText(Platform& platform, const Text& path) {
  Text text;
  DecodeFile(platform, path, text, true, [](Encoding) { return true; });
  return text;
}

RecordFileStart ProbeRecordFile(Platform& platform, const Text& path, size_t chars) {
  RecordFileStart start;
  bool seen = false;
  Text text;
  const auto capture = [&] {
    if (seen || text.empty()) return;
    seen = true;
    size_t n = 0;
    while (n < text.size() && n < chars && text[n] != u'\r' && text[n] != u'\n' && text[n] != 0) ++n;
    start.hasLines = text[0] != 0;
    start.firstLineStart = text.substr(0, n);
  };
  DecodeFile(platform, path, text, false, [&](Encoding encoding) {
    capture();
    text.clear();
    // Only text marked as UTF-8 can still fail to decode further on: that is read to its end.
    return encoding == Encoding::Utf8;
  });
  capture();
  return start;
}

std::vector<LineList::Span> CutLines(TextView text, std::vector<uint32_t>* fieldStarts) {
  // Record lines run to a couple of hundred characters, fields to about ten: reserve for lines of
  // 64 and fields of 8 at the least, so that files of millions of lines rarely grow the lists.
  std::vector<LineList::Span> lines;
  lines.reserve(text.size() / 64 + 16);
  AdviseLargeBuffer(lines.data(), lines.capacity() * sizeof(LineList::Span));
  if (fieldStarts != nullptr) {
    fieldStarts->reserve(fieldStarts->size() + text.size() / 8 + 16);
    AdviseLargeBuffer(fieldStarts->data(), fieldStarts->capacity() * sizeof(uint32_t));
  }
  const char16_t* const begin = text.data();
  const char16_t* const end = begin + text.size();
  const char16_t* p = begin;
  while (p < end && *p != 0) {
    const char16_t* start = p;
    const auto first = static_cast<uint32_t>(fieldStarts != nullptr ? fieldStarts->size() : 0);
    if (fieldStarts != nullptr) {
      fieldStarts->push_back(static_cast<uint32_t>(start - begin));
      p = ScanLine(begin, p, end, *fieldStarts);
    } else {
      while (p < end && (*p > 13 || (*p != 13 && *p != 10 && *p != 0))) ++p;
    }
    lines.push_back({static_cast<uint32_t>(start - begin), static_cast<uint32_t>(p - start), first});
    if (p < end && *p == 13) ++p;
    if (p < end && *p == 10) ++p;
  }
  return lines;
}

LineList ReadLines(Platform& platform, const Text& path) {
  Text text = ReadRecordText(platform, path);
  if (text.size() > std::numeric_limits<uint32_t>::max()) {
    throw Exception(u"File \"" + path + u"\" is too large.");
  }
  std::vector<uint32_t> fieldStarts;
  auto lines = CutLines(text, &fieldStarts);
  return {std::move(text), std::move(lines), std::move(fieldStarts)};
}

}  // namespace rpo
