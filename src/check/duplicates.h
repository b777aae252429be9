#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "check/identifier.h"
#include "platform/text.h"

namespace rpo {

// Every identifier of the run with its place, kept compactly (a file's records are gone once it has
// been checked), to find those that stand on more than one record, within a file or across files.
class DuplicateIndex {
 public:
  struct Place {
    uint32_t file;
    uint32_t line;
    TextView identifier;  // as written there
  };

  // An identifier of a record. Equal ones are those whose verdicts have equal keys (so a Cyrillic
  // look-alike equals its Latin letter), or, for identifiers of neither form, equal texts.
  void Add(uint32_t file, uint32_t line, const IdentifierVerdict& verdict, TextView identifier);

  // Calls `group` with the places of each identifier met more than once, in the order of files and
  // lines, the groups in the order of their first places.
  void ForEachDuplicate(const std::function<void(const std::vector<Place>&)>& group);

 private:
  struct Entry {
    uint64_t key;
    uint32_t file;
    uint32_t line;
    uint64_t textOffset;
    uint32_t textLength;
  };
  TextView TextOf(const Entry& e) const { return TextView(texts_).substr(e.textOffset, e.textLength); }

  std::vector<Entry> entries_;
  Text texts_;  // every identifier's text, one after another
};

}  // namespace rpo
