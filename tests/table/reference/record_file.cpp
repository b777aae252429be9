// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.
#include "table/reference/record_file.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/exception.h"
#include "platform/platform.h"
#include "table/table_texts.h"

namespace rpo::reference {

namespace {

constexpr char16_t kCr = 13;
constexpr char16_t kLf = 10;
constexpr char16_t kNul = 0;
constexpr char16_t kBar = u'|';

// Positions in the text, and indexes of fields, are 32-bit.
constexpr uint64_t kMaxUnits = std::numeric_limits<uint32_t>::max();

// What the table adds for each line to the file's own lists: the line's place in the row order.
constexpr uint64_t kTableBytesPerLine = sizeof(uint32_t);

// Record lines run to a couple of hundred characters, fields to about ten: the lists are reserved for
// lines of 64 and fields of 8 at the least, so that files of millions of lines rarely grow them.
constexpr uint64_t LinesFor(uint64_t units) { return units / 64 + 16; }
constexpr uint64_t FieldsFor(uint64_t units) { return units / 8 + 16; }

uint32_t Offset(const char16_t* begin, const char16_t* p) { return static_cast<uint32_t>(p - begin); }

}  // namespace

// Cuts the text of a RecordFile into lines and fields as the text arrives, chunk after chunk: the one
// place that knows the line ends (CR, LF, NUL) and the separator "|".
class LineCutter {
 public:
  // Going beyond `memoryLimit` bytes for the file and the table (0: no limit), or beyond what 32-bit
  // positions can address, throws std::bad_alloc.
  LineCutter(bool wideScan, uint64_t memoryLimit) : wide_(wideScan), memoryLimit_(memoryLimit) {}

  // What Reserve(units) takes.
  static uint64_t ReservedBytes(uint64_t units) {
    return units * sizeof(char16_t) + LinesFor(units) * (sizeof(RecordFile::Line) + kTableBytesPerLine) +
           FieldsFor(units) * sizeof(uint32_t);
  }
  // Takes at once the memory for a text of up to `units` code units and its lists.
  void Reserve(uint64_t units) {
    file_.text_.reserve(static_cast<size_t>(units));
    AdviseLargeBuffer(file_.text_.data(), file_.text_.capacity() * sizeof(char16_t));
    file_.lines_.reserve(static_cast<size_t>(LinesFor(units)));
    AdviseLargeBuffer(file_.lines_.data(), file_.lines_.capacity() * sizeof(RecordFile::Line));
    file_.fieldStarts_.reserve(static_cast<size_t>(FieldsFor(units)));
    AdviseLargeBuffer(file_.fieldStarts_.data(), file_.fieldStarts_.capacity() * sizeof(uint32_t));
  }

  // The decoded text goes here.
  Text& text() { return file_.text_; }
  // Cuts the text appended since the last call.
  void Cut() {
    if (stopped_) return;
    if (file_.text_.size() > kMaxUnits) throw std::bad_alloc();
    if (wide_) {
      CutOn<true>();
    } else {
      CutOn<false>();
    }
  }
  // A NUL ended the text: nothing after it belongs to the file.
  bool Stopped() const { return stopped_; }
  // No more text: a line still open ends with it.
  RecordFile Finish(Text path) {
    if (lineOpen_) CloseLine(static_cast<uint32_t>(file_.text_.size()));
    file_.path_ = std::move(path);
    return std::move(file_);
  }

 private:
  template <bool kWide>
  void CutOn() {
    const char16_t* const begin = file_.text_.data();
    const char16_t* const end = begin + file_.text_.size();
    const char16_t* p = begin + pos_;
    while (p < end) {
      if (skipLf_) {
        skipLf_ = false;
        if (*p == kLf) ++p;
        continue;
      }
      if (!lineOpen_) {
        if (*p == kNul) {
          stopped_ = true;
          break;
        }
        OpenLine(Offset(begin, p));
      }
      p = ScanLine<kWide>(begin, p, end);
      if (p == end) break;  // the line goes on in the text still to come
      CloseLine(Offset(begin, p));
      if (*p == kCr) {
        ++p;
        skipLf_ = true;
      } else if (*p == kLf) {
        ++p;
      }
      // A NUL stays: the next turn stops on it.
    }
    pos_ = static_cast<size_t>(p - begin);
  }

  // Adds the start of every field after a "|" from `p` on, and returns where the line ends: its first
  // CR, LF or NUL, or `end`. Eight code units at a time where the processor can: this runs over the
  // whole text of files of hundreds of megabytes.
  template <bool kWide>
  const char16_t* ScanLine(const char16_t* begin, const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
    if constexpr (kWide) {
      const __m128i bar = _mm_set1_epi16(static_cast<short>(kBar));
      const __m128i thirteen = _mm_set1_epi16(static_cast<short>(kCr));
      const __m128i zero = _mm_setzero_si128();
      while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Lanes that are "|", or at most 13 (where CR, LF and NUL are).
        const __m128i atMost13 = _mm_cmpeq_epi16(_mm_subs_epu16(units, thirteen), zero);
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, bar), atMost13)));
        while (mask != 0) {
          const unsigned lane = static_cast<unsigned>(__builtin_ctz(mask)) / 2;
          const char16_t c = p[lane];
          if (c == kBar) {
            AddFieldStart(Offset(begin, p + lane + 1));
          } else if (c == kCr || c == kLf || c == kNul) {
            return p + lane;
          }
          mask &= ~(3u << (lane * 2));
        }
        p += 8;
      }
    }
#endif
    for (; p < end; ++p) {
      const char16_t c = *p;
      if (c <= kCr && (c == kCr || c == kLf || c == kNul)) break;
      if (c == kBar) AddFieldStart(Offset(begin, p + 1));
    }
    return p;
  }

  void OpenLine(uint32_t offset) {
    lineFirstField_ = static_cast<uint32_t>(file_.fieldStarts_.size());
    AddFieldStart(offset);
    lineOpen_ = true;
  }
  void CloseLine(uint32_t end) {
    auto& lines = file_.lines_;
    if (lines.size() == lines.capacity()) Grow(lines);
    lines.push_back({lineFirstField_, static_cast<uint32_t>(file_.fieldStarts_.size() - lineFirstField_), end});
    lineOpen_ = false;
  }
  void AddFieldStart(uint32_t offset) {
    auto& starts = file_.fieldStarts_;
    if (starts.size() == starts.capacity()) Grow(starts);
    starts.push_back(offset);
  }

  // Lists outgrow their reservation only on unusual files (mostly empty lines, mostly separators):
  // each step is checked against the limits first.
  template <typename T>
  [[gnu::noinline]] void Grow(std::vector<T>& list) {
    if (list.size() >= kMaxUnits) throw std::bad_alloc();
    const uint64_t wanted = std::min<uint64_t>(std::max<uint64_t>(uint64_t{list.capacity()} * 2, 64), kMaxUnits);
    uint64_t perItem = sizeof(T);
    if constexpr (std::is_same_v<T, RecordFile::Line>) perItem += kTableBytesPerLine;
    if (memoryLimit_ != 0 && BytesTaken() + (wanted - list.capacity()) * perItem > memoryLimit_) {
      throw std::bad_alloc();
    }
    list.reserve(static_cast<size_t>(wanted));
  }
  uint64_t BytesTaken() const {
    return uint64_t{file_.text_.capacity()} * sizeof(char16_t) +
           uint64_t{file_.lines_.capacity()} * (sizeof(RecordFile::Line) + kTableBytesPerLine) +
           uint64_t{file_.fieldStarts_.capacity()} * sizeof(uint32_t);
  }

  RecordFile file_;
  bool wide_;
  uint64_t memoryLimit_;
  size_t pos_ = 0;  // where the scan goes on
  bool lineOpen_ = false;
  uint32_t lineFirstField_ = 0;
  bool skipLf_ = false;  // a CR ended the last line: an LF right after it belongs to that line end
  bool stopped_ = false;
};

RecordFile RecordFile::Cut(Text text, bool wideScan) {
  LineCutter cutter(wideScan, 0);
  cutter.text() = std::move(text);
  cutter.Reserve(cutter.text().size());
  cutter.Cut();
  return cutter.Finish({});
}

namespace {

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

// Tells the encoding by the byte-order mark and skips the mark.
Encoding TakeMark(std::string_view& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    return Encoding::Utf8;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    return Encoding::Utf16Le;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    bytes.remove_prefix(2);
    return Encoding::Utf16Be;
  }
  return Encoding::Ansi;
}

// The most code units a file of `size` bytes decodes to: a byte of a code page or of UTF-8 gives at
// most one.
uint64_t UnitBound(uint64_t size, Encoding encoding) {
  return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be ? size / 2 : size;
}

// Whether a text of up to `units` code units can be read on a machine of `memory` bytes (0: unknown).
bool Fits(uint64_t units, uint64_t memory) {
  return units <= kMaxUnits && (memory == 0 || LineCutter::ReservedBytes(units) <= memory);
}

// A file read chunk after chunk into one buffer.
class ChunkReader {
 public:
  ChunkReader(Platform& platform, const Text& path, size_t chunkBytes)
      : reader_(platform.OpenForReading(path)), size_(reader_->Size()) {
    // Four bytes at the least, so that the first chunk holds any byte-order mark.
    buffer_.resize(static_cast<size_t>(std::clamp<uint64_t>(size_, 4, std::max<size_t>(chunkBytes, 4))));
  }
  uint64_t Size() const { return size_; }
  // The next chunk, as full as the file allows; empty at the end.
  std::string_view Next() {
    size_t filled = 0;
    while (filled < buffer_.size()) {
      const size_t n = reader_->Read(buffer_.data() + filled, buffer_.size() - filled);
      if (n == 0) break;
      filled += n;
    }
    return {buffer_.data(), filled};
  }

 private:
  std::unique_ptr<FileReader> reader_;
  uint64_t size_;
  std::string buffer_;
};

// The bytes of a UTF-8 sequence that begins with `lead` (1 for anything that begins none).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// How many bytes at the end of `bytes` begin a UTF-8 sequence that they do not finish.
size_t IncompleteUtf8Tail(std::string_view bytes) {
  const size_t lookback = std::min<size_t>(3, bytes.size());
  for (size_t back = 1; back <= lookback; ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back for its lead
    return Utf8Length(c) > back ? back : 0;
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

// Decodes a file's bytes chunk after chunk: a character whose bytes two chunks share waits for the
// second.
class TextDecoder {
 public:
  TextDecoder(Platform& platform, Encoding encoding) : platform_(platform), encoding_(encoding) {}

  void Decode(std::string_view bytes, Text& out) {
    switch (encoding_) {
      case Encoding::Ansi:
        platform_.DecodeAnsi(bytes, out);
        return;
      case Encoding::Utf8: {
        if (!pending_.empty()) {
          const size_t length = Utf8Length(static_cast<unsigned char>(pending_[0]));
          const size_t take = std::min(length - pending_.size(), bytes.size());
          pending_.append(bytes.substr(0, take));
          bytes.remove_prefix(take);
          if (pending_.size() < length) return;
          DecodeUtf8(pending_, out);
          pending_.clear();
        }
        const size_t tail = IncompleteUtf8Tail(bytes);
        DecodeUtf8(bytes.substr(0, bytes.size() - tail), out);
        pending_.assign(bytes.substr(bytes.size() - tail));
        return;
      }
      case Encoding::Utf16Le:
      case Encoding::Utf16Be: {
        const bool bigEndian = encoding_ == Encoding::Utf16Be;
        if (!pending_.empty() && !bytes.empty()) {
          const char unit[2] = {pending_[0], bytes[0]};
          DecodeUtf16(std::string_view(unit, 2), bigEndian, out);
          pending_.clear();
          bytes.remove_prefix(1);
        }
        const size_t whole = bytes.size() & ~size_t{1};
        DecodeUtf16(bytes.substr(0, whole), bigEndian, out);
        pending_.assign(bytes.substr(whole));
        return;
      }
    }
  }
  // After the last bytes: an unfinished UTF-8 sequence is an error; a final odd byte of UTF-16 holds
  // no whole code unit and is dropped.
  void Finish() const {
    if (encoding_ == Encoding::Utf8 && !pending_.empty()) throw Exception(kNoMappingMessage);
  }

 private:
  void DecodeUtf8(std::string_view bytes, Text& out) {
    if (!platform_.DecodeUtf8(bytes, out)) throw Exception(kNoMappingMessage);
  }

  Platform& platform_;
  Encoding encoding_;
  std::string pending_;
};

}  // namespace

RecordFile ReadRecordFile(Platform& platform, const Text& path, const ReadOptions& options) {
  try {
    ChunkReader source(platform, path, options.chunkBytes);
    std::string_view bytes = source.Next();
    const Encoding encoding = TakeMark(bytes);
    const uint64_t bound = UnitBound(source.Size(), encoding);
    const uint64_t memory = platform.PhysicalMemory();
    if (!Fits(bound, memory)) throw Exception(TooLargeMessage(path));

    LineCutter cutter(options.wideScan, memory);
    cutter.Reserve(bound);
    TextDecoder decoder(platform, encoding);
    Text rest;  // what follows a NUL: only decoded to find an error in it
    for (; !bytes.empty(); bytes = source.Next()) {
      if (!cutter.Stopped()) {
        decoder.Decode(bytes, cutter.text());
        cutter.Cut();
      } else if (encoding == Encoding::Utf8) {
        decoder.Decode(bytes, rest);
        rest.clear();
      }
    }
    decoder.Finish();
    return cutter.Finish(path);
  } catch (const std::bad_alloc&) {
    throw Exception(TooLargeMessage(path));
  } catch (const std::length_error&) {
    throw Exception(TooLargeMessage(path));
  }
}

RecordFileStart ProbeRecordFile(Platform& platform, const Text& path, size_t chars, const ReadOptions& options) {
  try {
    ChunkReader source(platform, path, options.chunkBytes);
    std::string_view bytes = source.Next();
    const Encoding encoding = TakeMark(bytes);
    if (!Fits(UnitBound(source.Size(), encoding), platform.PhysicalMemory())) throw Exception(TooLargeMessage(path));

    // The first line's start lies in the first `chars` code units; one unit tells whether there is a
    // line at all.
    const size_t wanted = std::max<size_t>(chars, 1);
    TextDecoder decoder(platform, encoding);
    Text start;
    Text rest;
    bool whole = true;
    for (; !bytes.empty(); bytes = source.Next()) {
      if (start.size() < wanted) {
        decoder.Decode(bytes, start);
        if (start.size() < wanted) continue;
        start.resize(wanted);
        // Only text marked as UTF-8 can still fail to decode further on: that is read to its end.
        if (encoding != Encoding::Utf8) {
          whole = false;
          break;
        }
      } else {
        decoder.Decode(bytes, rest);
        rest.clear();
      }
    }
    if (whole) decoder.Finish();

    const RecordFile first = RecordFile::Cut(std::move(start));
    if (first.LineCount() == 0) return {};
    return {true, Text(first.LineText(0).substr(0, chars))};
  } catch (const std::bad_alloc&) {
    throw Exception(TooLargeMessage(path));
  }
}

}  // namespace rpo::reference
