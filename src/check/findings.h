#pragma once

#include <cstdint>

#include "platform/text.h"

namespace rpo {

// What the check reports about a record, in the order the reports list them for one line.
enum class FindingKind : uint8_t {
  Empty,           // no identifier
  Format,          // neither the international nor the domestic form
  CheckDigit,      // the check digit does not fit
  Cyrillic,        // a Cyrillic letter where a Latin one belongs (the window neither colours nor finds it)
  ServiceLetters,  // service letters outside the known ranges: a warning
  Duplicate,       // the identifier stands on more than one record
  ExtraFields,     // more fields than the header: a save drops them
  NotAnsi,         // characters the ANSI code page cannot hold: a save replaces them
};

inline bool IsWarning(FindingKind kind) { return kind == FindingKind::ServiceLetters; }
// The kind's name for scripts (csv, json).
const char16_t* KindCode(FindingKind kind);
// The kind's name for people.
const char16_t* KindLabel(FindingKind kind);

struct Finding {
  uint32_t file = 0;  // index of the file in the run
  uint32_t line = 0;  // line number in the file; the header is line 1
  FindingKind kind = FindingKind::Empty;
  Text identifier;  // the record's third field as written (empty when it has none)
  Text detail;      // why, for people
};

// How many records of a file are of each kind, and how many a save would change.
struct FileCounts {
  uint64_t records = 0;  // the lines after the header
  uint64_t international = 0;
  uint64_t byFirstLetter[26] = {};  // international ones by their first service letter (read as Latin)
  uint64_t domestic = 0;
  uint64_t empty = 0;
  uint64_t other = 0;        // neither form
  uint64_t extraFields = 0;  // records with more fields than the header
  uint64_t notAnsi = 0;      // lines, the header included, with characters the ANSI code page cannot hold
};

}  // namespace rpo
