#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/large_memory.h"
#include "platform/text.h"

namespace rpo {

// How the bytes of a record file hold its text.
enum class CellEncoding : uint8_t {
  Ansi,   // a code page of one byte a character, decoded through its table
  Utf8,   // UTF-8, valid throughout
  Utf16,  // UTF-16 code units, little-endian
};

// One line of a record file: where its text lies in the bytes (its line end excluded), and how many
// fields it has (its "|" and one).
struct RecordLine {
  uint32_t begin;
  uint32_t end;
  uint32_t fieldCount;
};

// Zero bytes after the text, so that vector loads may run past a line's end.
inline constexpr size_t kBytesPadding = 64;

// A record file as read and cut: the file's own bytes and where its lines lie in them. Made once by
// the reader and never changed; the file and the table share it.
struct RecordData {
  LargeArray<char> bytes;  // the bytes read (a byte-order mark included), then kBytesPadding zeros
  CellEncoding encoding = CellEncoding::Utf16;
  std::array<char16_t, 256> ansi{};  // what each byte decodes to (CellEncoding::Ansi)
  LargeArray<RecordLine> lines;
  // For the width rule: the longest field of each of the header's columns over the records (the header
  // itself not counted), in UTF-16 code units and one, apart for the fields that end their line and for
  // the others; 0 where no record has such a field.
  std::vector<uint32_t> innerLongest;
  std::vector<uint32_t> lastLongest;
};

// The bytes of one cell, in the encoding of its data.
struct CellBytes {
  const char* data = nullptr;
  uint32_t size = 0;
};

// Field `field` of `line`; empty beyond the line's fields.
CellBytes FieldBytes(const RecordData& data, const RecordLine& line, uint32_t field);
// The line's bytes up to the end of its field `fields - 1` (the whole line when it has no more).
CellBytes LeadingFields(const RecordData& data, const RecordLine& line, uint32_t fields);

// Appends the text of `cell` to `out`, or of its first `maxUnits` code units (a surrogate pair of
// UTF-8 may end one unit beyond).
void AppendText(const RecordData& data, CellBytes cell, Text& out, size_t maxUnits = static_cast<size_t>(-1));
inline Text TextOf(const RecordData& data, CellBytes cell) {
  Text text;
  AppendText(data, cell, text);
  return text;
}

}  // namespace rpo
