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

// One finding, kept small (a file may hold a million of them): the facts its texts are made of. The
// identifier and the detail are given by the run (CheckRun::Identifier, CheckRun::Detail).
struct Finding {
  uint64_t key = 0;   // the record's identifier as the duplicates' index keeps it; 0: none
  uint32_t file = 0;  // index of the file in the run
  uint32_t line = 0;  // line number in the file; the header is line 1
  // By kind. Empty: `flags` 1 when the record has a third field. Format: `a` the length, `b` the
  // character out of place, `flags` bit 0 a digit wanted there, bit 1 the domestic form meant, bits 2-7
  // its position. CheckDigit: `a` the digit written, `b` the right one. Cyrillic: `a` the places.
  // Duplicate: `a` the place among the run's duplicate places. ExtraFields: `a` the fields. NotAnsi: `a`
  // where the shown characters lie in the run's store, `b` how many units they take.
  uint32_t a = 0;
  uint16_t b = 0;
  FindingKind kind = FindingKind::Empty;
  uint8_t flags = 0;
};
static_assert(sizeof(Finding) <= 24, "a million findings take no more than 24 MB");

// How many records of a file are of each kind, and how many a save would change.
struct FileCounts {
  uint32_t headerFields = 0;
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
