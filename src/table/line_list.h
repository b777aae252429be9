#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace rpo {

class Platform;

// The lines of a text file without their line ends: one decoded text and where each line lies in it.
class LineList {
 public:
  struct Span {
    uint32_t offset;
    uint32_t length;
    uint32_t firstField = 0;  // where the line's fields begin in fieldStarts(), when they were found
  };

  LineList() = default;
  LineList(Text text, std::vector<Span> lines) : text_(std::move(text)), lines_(std::move(lines)) {}
  // With the start of every field of every line, found while the lines were cut.
  LineList(Text text, std::vector<Span> lines, std::vector<uint32_t> fieldStarts)
      : text_(std::move(text)), lines_(std::move(lines)), fieldStarts_(std::move(fieldStarts)) {}

  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  TextView operator[](size_t i) const { return TextView(text_).substr(lines_[i].offset, lines_[i].length); }
  const Text& text() const { return text_; }
  const std::vector<Span>& spans() const { return lines_; }
  // Where each field of each line starts in text(), line after line; empty when not found.
  const std::vector<uint32_t>& fieldStarts() const { return fieldStarts_; }
  std::vector<uint32_t> TakeFieldStarts() { return std::move(fieldStarts_); }
  // For the table, which keeps the decoded text instead of copying it.
  Text TakeText() { return std::move(text_); }

 private:
  Text text_;
  std::vector<Span> lines_;
  std::vector<uint32_t> fieldStarts_;
};

// The text of a record file: the encoding of its byte-order mark (UTF-8, UTF-16 LE or BE, the mark
// skipped) or else the ANSI code page. Throws Exception when the file cannot be opened or read, and
// when text marked as UTF-8 is not valid UTF-8.
Text ReadRecordText(Platform& platform, const Text& path);

// Cuts a text into lines: each line runs up to the first CR, LF or NUL; then one CR and then one LF
// are skipped. A NUL ends the text; a line end at the very end starts no further line. When
// `fieldStarts` is given, the start of every field of every line ("|" separates them) is appended to
// it, and each span says where its line's fields begin there.
std::vector<LineList::Span> CutLines(TextView text, std::vector<uint32_t>* fieldStarts = nullptr);

// What must be known of a source before its working copy is made: whether it holds any line, and the
// first `chars` characters of its first line. Raises the errors of ReadRecordText, but keeps no more of
// the text than one read chunk.
struct RecordFileStart {
  bool hasLines = false;
  Text firstLineStart;
};
RecordFileStart ProbeRecordFile(Platform& platform, const Text& path, size_t chars);

// Reads a file into a line list (the two steps above).
LineList ReadLines(Platform& platform, const Text& path);

// The error text of a byte-order-marked UTF-8 file that does not decode.
inline constexpr char16_t kNoMappingMessage[] =
    u"No mapping for the Unicode character exists in the target multi-byte code page";

}  // namespace rpo
