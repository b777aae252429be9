#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/text.h"
#include "table/record_data.h"

namespace rpo {

class Platform;

// A record file as read: the file's own bytes, its lines without their line ends, and how many fields
// each has. Text is decoded only when asked for. Every RecordFile comes from one cutting routine (Cut,
// ReadRecordFile), so the whole program splits lines and fields alike. Copies share the bytes.
class RecordFile {
 public:
  // A line: where it lies in the bytes, and its number of fields (a line, even an empty one, has one).
  using Line = RecordLine;

  RecordFile();
  RecordFile(Text path, std::shared_ptr<const RecordData> data) : path_(std::move(path)), data_(std::move(data)) {}

  // Cuts a decoded text: a line runs up to the first CR, LF or NUL; then one CR and then one LF are
  // skipped. A NUL ends the text; a line end at the very end starts no further line. "|" separates
  // the fields. `wideScan` false keeps to the plain scan where the wide one would run (for tests).
  static RecordFile Cut(const Text& text, bool wideScan = true);

  size_t LineCount() const { return data_->lines.size(); }
  std::span<const Line> lines() const { return {data_->lines.data(), data_->lines.size()}; }
  // The text of a line, and of field `field` (from 0, below lines()[line].fieldCount) of a line.
  Text LineText(size_t line) const;
  Text Field(size_t line, uint32_t field) const;
  // The file it was read from (empty for a cut text), for messages.
  const Text& path() const { return path_; }

  // For the table, which keeps the bytes and lines instead of copying them.
  const std::shared_ptr<const RecordData>& data() const { return data_; }

 private:
  Text path_;
  std::shared_ptr<const RecordData> data_;
};

// How a file is read. Tests and the fuzzer make the chunks small, so that every join between two
// chunks (a character's bytes, a CR LF) is met on small files, and the threshold of the cutting
// thread small, so that the thread runs on them too.
struct ReadOptions {
  size_t chunkBytes = size_t{4} << 20;      // bytes read at a time; 4 at the least
  bool wideScan = true;                     // as for RecordFile::Cut
  uint64_t threadFrom = uint64_t{8} << 20;  // from this size on, lines are cut on a second thread
                                            // while the bytes are read
};

// The largest file read: positions in it are counted in 32 bits.
inline constexpr uint64_t kMaxRecordFileBytes = 0xFFFFFFFFu;

// Reads a record file: its bytes as they are, the text in the encoding of its byte-order mark (UTF-8,
// UTF-16 LE or BE, the mark skipped) or else in the ANSI code page, cut as RecordFile::Cut does.
// Throws Exception when the file cannot be opened or read, when text marked as UTF-8 is not valid
// UTF-8, and, before taking the memory, when the file is too large for 32-bit positions or for the
// machine's memory.
RecordFile ReadRecordFile(Platform& platform, const Text& path, const ReadOptions& options = {});

// What must be known of a source before its working copy is made: whether it holds any line, and the
// first `chars` characters of its first line. Raises the errors of ReadRecordFile, but keeps no more
// of the text than one read chunk.
struct RecordFileStart {
  bool hasLines = false;
  Text firstLineStart;
};
RecordFileStart ProbeRecordFile(Platform& platform, const Text& path, size_t chars, const ReadOptions& options = {});

}  // namespace rpo
