#pragma once

// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"

namespace rpo::reference {

using rpo::Platform;

// A record file as read: its decoded text, its lines without their line ends, and where every field
// of every line starts. Every RecordFile comes from one cutting routine (Cut, ReadRecordFile), so the
// whole program splits lines and fields alike.
class RecordFile {
 public:
  // A line's fields start at fieldStarts()[firstField] ... [firstField + fieldCount - 1]; each runs
  // to the "|" before the next one, the last to `end`. A line, even an empty one, has one field.
  struct Line {
    uint32_t firstField;
    uint32_t fieldCount;
    uint32_t end;
  };

  RecordFile() = default;

  // Cuts a decoded text: a line runs up to the first CR, LF or NUL; then one CR and then one LF are
  // skipped. A NUL ends the text; a line end at the very end starts no further line. "|" separates
  // the fields. `wideScan` false keeps to the plain scan where the wide one would run (for tests).
  static RecordFile Cut(Text text, bool wideScan = true);

  size_t LineCount() const { return lines_.size(); }
  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<uint32_t>& fieldStarts() const { return fieldStarts_; }
  const Text& text() const { return text_; }
  TextView LineText(size_t line) const {
    const Line& l = lines_[line];
    const uint32_t begin = fieldStarts_[l.firstField];
    return TextView(text_).substr(begin, l.end - begin);
  }
  TextView Field(size_t line, uint32_t field) const {
    const Line& l = lines_[line];
    const uint32_t begin = fieldStarts_[l.firstField + field];
    const uint32_t end = field + 1 < l.fieldCount ? fieldStarts_[l.firstField + field + 1] - 1 : l.end;
    return TextView(text_).substr(begin, end - begin);
  }
  // The file it was read from (empty for a cut text), for messages.
  const Text& path() const { return path_; }

  // For the table, which keeps these instead of copying them.
  Text TakeText() { return std::move(text_); }
  std::vector<Line> TakeLines() { return std::move(lines_); }
  std::vector<uint32_t> TakeFieldStarts() { return std::move(fieldStarts_); }

 private:
  friend class LineCutter;

  Text path_;
  Text text_;
  std::vector<Line> lines_;
  std::vector<uint32_t> fieldStarts_;
};

// How a file is read. Tests and the fuzzer make the chunks small, so that every join between two
// chunks (a character's bytes, a CR LF) is met on small files.
struct ReadOptions {
  size_t chunkBytes = size_t{4} << 20;  // bytes read and decoded at a time; 4 at the least
  bool wideScan = true;                 // as for RecordFile::Cut
};

// Reads a record file: the text in the encoding of its byte-order mark (UTF-8, UTF-16 LE or BE, the
// mark skipped) or else in the ANSI code page, cut as RecordFile::Cut does. Throws Exception when the
// file cannot be opened or read, when text marked as UTF-8 is not valid UTF-8, and, before taking the
// memory, when the file is too large for the positions of the table or for the machine's memory.
RecordFile ReadRecordFile(Platform& platform, const Text& path, const ReadOptions& options = {});

// What must be known of a source before its working copy is made: whether it holds any line, and the
// first `chars` characters of its first line. Raises the errors of ReadRecordFile, but keeps no more
// of the text than one read chunk.
struct RecordFileStart {
  bool hasLines = false;
  Text firstLineStart;
};
RecordFileStart ProbeRecordFile(Platform& platform, const Text& path, size_t chars, const ReadOptions& options = {});

}  // namespace rpo::reference
