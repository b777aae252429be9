#include "table/record_file.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/exception.h"
#include "platform/platform.h"
#include "table/line_cutter.h"
#include "table/table_texts.h"

namespace rpo {

namespace {

const std::shared_ptr<const RecordData>& NoData() {
  static const auto empty = std::make_shared<const RecordData>();
  return empty;
}

// Whether a file of `size` bytes can be read on a machine of `memory` bytes (0: unknown).
bool Fits(uint64_t size, uint64_t memory) {
  return size <= kMaxRecordFileBytes && (memory == 0 || LineCutter::BytesFor(size) <= memory);
}

// Data holding a decoded text as its UTF-16 units, cut.
std::shared_ptr<const RecordData> DataOfText(const Text& text, bool wideScan, uint64_t memoryLimit) {
  auto data = std::make_shared<RecordData>();
  const size_t size = text.size() * sizeof(char16_t);
  data->encoding = CellEncoding::Utf16;
  data->bytes.resize_for_overwrite(size + kBytesPadding);
  if (size != 0) std::memcpy(data->bytes.data(), text.data(), size);
  std::memset(data->bytes.data() + size, 0, kBytesPadding);
  data->lines.reserve(static_cast<size_t>(LineCutter::LinesFor(size)));
  LineCutter cutter(*data, 0, wideScan, memoryLimit);
  cutter.Finish(size);
  return data;
}

// Whether a code page's bytes can be cut as they are: the line ends, the separator and NUL are their
// own bytes and no other byte decodes to them, and no byte decodes to half a surrogate pair.
bool KeepsTheFormatsBytes(const std::array<char16_t, 256>& table) {
  for (size_t b = 0; b < table.size(); ++b) {
    const char16_t unit = table[b];
    const bool special = unit == 0 || unit == 10 || unit == 13 || unit == u'|';
    if ((special || b == 0 || b == 10 || b == 13 || b == '|') && unit != b) return false;
    if (unit >= 0xD800 && unit <= 0xDFFF) return false;
  }
  return true;
}

enum class Mark { None, Utf8, Utf16Le, Utf16Be };

// Tells the encoding by the byte-order mark and skips the mark.
Mark TakeMark(std::string_view& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    return Mark::Utf8;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    return Mark::Utf16Le;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    bytes.remove_prefix(2);
    return Mark::Utf16Be;
  }
  return Mark::None;
}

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

// The file's bytes, read chunk after chunk into the data's buffer, which is taken at once for the size
// the file gives.
class ByteSource {
 public:
  ByteSource(FileReader& reader, LargeArray<char>& bytes, uint64_t size, size_t chunkBytes)
      : reader_(reader), bytes_(bytes), expected_(static_cast<size_t>(size)), chunk_(std::max<size_t>(chunkBytes, 4)) {
    bytes_.reserve(expected_ + kBytesPadding);
  }
  size_t filled() const { return filled_; }
  // Reads up to one chunk more, but not beyond `limit` bytes in all. Fills the chunk as far as the file
  // allows; false at the end of the file.
  bool Next(size_t limit = std::numeric_limits<size_t>::max()) {
    if (ended_) return false;
    size_t target = std::min(limit, filled_ + chunk_);
    if (filled_ < expected_) target = std::min(target, expected_);
    if (target <= filled_) return false;
    if (filled_ >= expected_) return NextBeyond(target - filled_);
    const size_t before = filled_;
    while (filled_ < target) {
      const size_t n = reader_.Read(bytes_.data() + filled_, target - filled_);
      if (n == 0) {
        ended_ = true;
        break;
      }
      filled_ += n;
    }
    bytes_.resize_for_overwrite(filled_);
    return filled_ > before;
  }
  // Zeros after the bytes read, for the vector loads.
  void Pad() {
    bytes_.resize_for_overwrite(filled_ + kBytesPadding);
    std::memset(bytes_.data() + filled_, 0, kBytesPadding);
  }

 private:
  // The file goes on beyond the size it gave: the buffer grows only for bytes that are there.
  bool NextBeyond(size_t most) {
    char probe[4096];
    const size_t n = reader_.Read(probe, std::min(sizeof probe, most));
    if (n == 0) {
      ended_ = true;
      return false;
    }
    if (bytes_.capacity() < filled_ + n + kBytesPadding) {
      bytes_.reserve(std::max(filled_ + n + kBytesPadding, bytes_.capacity() * 2));
    }
    std::memcpy(bytes_.data() + filled_, probe, n);
    filled_ += n;
    bytes_.resize_for_overwrite(filled_);
    return true;
  }

  FileReader& reader_;
  LargeArray<char>& bytes_;
  size_t expected_;
  size_t chunk_;
  size_t filled_ = 0;
  bool ended_ = false;
};

// What is done with every chunk as it arrives, before the cutting sees it: UTF-16 big-endian units are
// turned around, and UTF-8 is checked (all of it, after a NUL too). Throws the decoding error.
class ChunkCheck {
 public:
  ChunkCheck(Platform& platform, Mark mark, size_t begin) : platform_(platform), mark_(mark), done_(begin) {}

  // Looks at the bytes up to `filled`; returns how far they may be cut.
  size_t Take(char* bytes, size_t filled) {
    if (mark_ == Mark::Utf16Be) {
      const size_t end = done_ + ((filled - done_) & ~size_t{1});
      for (size_t i = done_; i < end; i += 2) std::swap(bytes[i], bytes[i + 1]);
      done_ = end;
    } else if (mark_ == Mark::Utf8) {
      const std::string_view fresh(bytes + done_, filled - done_);
      const size_t whole = fresh.size() - IncompleteUtf8Tail(fresh);
      scratch_.clear();
      if (!platform_.DecodeUtf8(fresh.substr(0, whole), scratch_)) throw Exception(kNoMappingMessage);
      done_ += whole;
    } else {
      done_ = filled;
    }
    return done_;
  }
  // After the last bytes: an unfinished UTF-8 sequence is an error.
  void Finish(size_t filled) const {
    if (mark_ == Mark::Utf8 && done_ != filled) throw Exception(kNoMappingMessage);
  }

 private:
  Platform& platform_;
  Mark mark_;
  size_t done_;
  Text scratch_;
};

// Runs a LineCutter on a thread of its own over the bytes as they arrive.
class CutterThread {
 public:
  explicit CutterThread(LineCutter& cutter) : cutter_(cutter), thread_([this] { Run(); }) {}
  CutterThread(const CutterThread&) = delete;
  CutterThread& operator=(const CutterThread&) = delete;
  ~CutterThread() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  // The bytes before `available` may be cut.
  void Publish(size_t available) {
    {
      const std::lock_guard lock(mutex_);
      available_ = available;
    }
    changed_.notify_one();
  }
  // Waits until everything published is cut; throws what the cutting threw.
  void Join() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_one();
    thread_.join();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void Run() {
    size_t seen = 0;
    for (;;) {
      size_t available = 0;
      bool done = false;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || done_ || available_ != seen; });
        if (abandoned_) return;
        available = available_;
        done = done_;
      }
      try {
        cutter_.Cut(available);
      } catch (...) {
        error_ = std::current_exception();
        return;
      }
      seen = available;
      if (done) return;
    }
  }

  LineCutter& cutter_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t available_ = 0;
  bool done_ = false;
  bool abandoned_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: it starts once everything above is in place
};

RecordFile ReadData(Platform& platform, const Text& path, const ReadOptions& options) {
  const auto reader = platform.OpenForReading(path);
  const uint64_t size = reader->Size();
  const uint64_t memory = platform.PhysicalMemory();
  if (!Fits(size, memory)) throw Exception(TooLargeMessage(path));

  auto data = std::make_shared<RecordData>();
  ByteSource source(*reader, data->bytes, size, options.chunkBytes);
  // The first chunk holds any byte-order mark.
  while (source.filled() < 4 && source.Next()) {
  }
  std::string_view start(data->bytes.data(), source.filled());
  const Mark mark = TakeMark(start);
  const size_t begin = source.filled() - start.size();
  if (mark == Mark::None) {
    if (const auto table = platform.AnsiByteTable(); table && KeepsTheFormatsBytes(*table)) {
      data->encoding = CellEncoding::Ansi;
      data->ansi = *table;
    } else {
      // A code page of several bytes a character (or one that moves the format's bytes): decoded
      // whole, and kept as UTF-16.
      while (source.Next()) {
      }
      Text text;
      platform.DecodeAnsi(std::string_view(data->bytes.data(), source.filled()), text);
      return {path, DataOfText(text, options.wideScan, memory)};
    }
  } else {
    data->encoding = mark == Mark::Utf8 ? CellEncoding::Utf8 : CellEncoding::Utf16;
  }

  data->lines.reserve(static_cast<size_t>(LineCutter::LinesFor(size)));
  LineCutter cutter(*data, begin, options.wideScan, memory);
  ChunkCheck check(platform, mark, begin);
  size_t cuttable = check.Take(data->bytes.data(), source.filled());
  if (size >= options.threadFrom) {
    // The bytes the file said it has are read while a second thread cuts what has arrived.
    CutterThread thread(cutter);
    thread.Publish(cuttable);
    while (source.Next(static_cast<size_t>(size))) {
      cuttable = check.Take(data->bytes.data(), source.filled());
      thread.Publish(cuttable);
    }
    thread.Join();
  }
  cutter.Cut(cuttable);
  // Whatever is left (or all of a small file), here.
  while (source.Next()) {
    cuttable = check.Take(data->bytes.data(), source.filled());
    cutter.Cut(cuttable);
  }
  check.Finish(source.filled());
  source.Pad();
  // A last odd byte of UTF-16 holds no whole unit and is dropped.
  const size_t end =
      data->encoding == CellEncoding::Utf16 ? begin + ((source.filled() - begin) & ~size_t{1}) : source.filled();
  cutter.Finish(end);
  return {path, std::move(data)};
}

}  // namespace

RecordFile::RecordFile() : data_(NoData()) {}

RecordFile RecordFile::Cut(const Text& text, bool wideScan) { return {{}, DataOfText(text, wideScan, 0)}; }

Text RecordFile::LineText(size_t line) const {
  const Line& l = data_->lines[line];
  return TextOf(*data_, {data_->bytes.data() + l.begin, l.end - l.begin});
}

Text RecordFile::Field(size_t line, uint32_t field) const {
  return TextOf(*data_, FieldBytes(*data_, data_->lines[line], field));
}

RecordFile ReadRecordFile(Platform& platform, const Text& path, const ReadOptions& options) {
  try {
    return ReadData(platform, path, options);
  } catch (const std::bad_alloc&) {
    throw Exception(TooLargeMessage(path));
  } catch (const std::length_error&) {
    throw Exception(TooLargeMessage(path));
  }
}

namespace {

// A file read chunk after chunk into one buffer. The first chunk is small, since it mostly is all that
// is needed.
class ChunkReader {
 public:
  ChunkReader(Platform& platform, const Text& path, size_t chunkBytes)
      : reader_(platform.OpenForReading(path)),
        size_(reader_->Size()),
        // Four bytes at the least, so that the first chunk holds any byte-order mark.
        chunk_(static_cast<size_t>(std::clamp<uint64_t>(size_, 4, std::max<size_t>(chunkBytes, 4)))) {
    buffer_.resize(std::min(chunk_, kFirstChunk));
  }
  uint64_t Size() const { return size_; }
  // The next chunk, as full as the file allows; empty at the end.
  std::string_view Next() {
    if (started_) buffer_.resize(chunk_);
    started_ = true;
    size_t filled = 0;
    while (filled < buffer_.size()) {
      const size_t n = reader_->Read(buffer_.data() + filled, buffer_.size() - filled);
      if (n == 0) break;
      filled += n;
    }
    return {buffer_.data(), filled};
  }

 private:
  static constexpr size_t kFirstChunk = size_t{64} << 10;

  std::unique_ptr<FileReader> reader_;
  uint64_t size_;
  size_t chunk_;
  bool started_ = false;
  std::string buffer_;
};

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
  TextDecoder(Platform& platform, Mark mark) : platform_(platform), mark_(mark) {}

  void Decode(std::string_view bytes, Text& out) {
    switch (mark_) {
      case Mark::None:
        platform_.DecodeAnsi(bytes, out);
        return;
      case Mark::Utf8: {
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
      case Mark::Utf16Le:
      case Mark::Utf16Be: {
        const bool bigEndian = mark_ == Mark::Utf16Be;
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
    if (mark_ == Mark::Utf8 && !pending_.empty()) throw Exception(kNoMappingMessage);
  }

 private:
  void DecodeUtf8(std::string_view bytes, Text& out) {
    if (!platform_.DecodeUtf8(bytes, out)) throw Exception(kNoMappingMessage);
  }

  Platform& platform_;
  Mark mark_;
  std::string pending_;
};

}  // namespace

RecordFileStart ProbeRecordFile(Platform& platform, const Text& path, size_t chars, const ReadOptions& options) {
  try {
    ChunkReader source(platform, path, options.chunkBytes);
    std::string_view bytes = source.Next();
    const Mark mark = TakeMark(bytes);
    if (!Fits(source.Size(), platform.PhysicalMemory())) throw Exception(TooLargeMessage(path));

    // The first line's start lies in the first `chars` code units; one unit tells whether there is a
    // line at all.
    const size_t wanted = std::max<size_t>(chars, 1);
    TextDecoder decoder(platform, mark);
    Text start;
    Text rest;
    bool whole = true;
    // Decoded up to the units wanted: a piece of four bytes a unit holds them in any encoding (where
    // the file has them).
    const size_t piece = std::max<size_t>(wanted * 4, 256);
    for (; !bytes.empty(); bytes = source.Next()) {
      while (!bytes.empty() && start.size() < wanted) {
        const size_t take = std::min(bytes.size(), piece);
        decoder.Decode(bytes.substr(0, take), start);
        bytes.remove_prefix(take);
      }
      if (start.size() < wanted) continue;
      // Only text marked as UTF-8 can still fail to decode further on: that is read to its end.
      if (mark != Mark::Utf8) {
        whole = false;
        break;
      }
      decoder.Decode(bytes, rest);
      rest.clear();
    }
    if (start.size() > wanted) start.resize(wanted);
    if (whole) decoder.Finish();

    const RecordFile first = RecordFile::Cut(start);
    if (first.LineCount() == 0) return {};
    return {true, first.LineText(0).substr(0, chars)};
  } catch (const std::bad_alloc&) {
    throw Exception(TooLargeMessage(path));
  }
}

}  // namespace rpo
