#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "check/identifier.h"
#include "platform/text.h"

namespace rpo {

// Every identifier of the run with its place, kept compactly (a file's records are gone once it has
// been checked; a million identifiers take 16 MB), to find those that stand on more than one record,
// within a file or across files.
class DuplicateIndex {
 public:
  struct Place {
    uint32_t file;
    uint32_t line;
    uint64_t key;  // what the identifier is kept under (IdentifierAt gives it as written there)
  };

  // Room for `more` identifiers to come.
  void Reserve(size_t more);
  // An identifier of a record; places come in order (file, then line). Equal identifiers are those whose
  // verdicts have equal keys (so a Cyrillic look-alike equals its Latin letter), or, for identifiers of
  // neither form, equal texts. Returns the key it is kept under (0 for an empty one, which is not kept).
  uint64_t Add(uint32_t file, uint32_t line, const IdentifierVerdict& verdict, TextView identifier);
  // The identifier kept under `key` at a place, as written there.
  Text IdentifierAt(uint64_t key, uint32_t file, uint32_t line) const;

  // Calls `group` with the places of each identifier met more than once, in the order of files and
  // lines, the groups in the order of their first places.
  void ForEachDuplicate(const std::function<void(const std::vector<Place>&)>& group);

 private:
  struct Entry {
    uint64_t key;
    uint64_t place;  // file << 32 | line
  };
  // An identifier whose text its key does not give back: one of neither form, or with Cyrillic letters.
  struct Written {
    uint64_t place;
    uint32_t offset;
    uint32_t length;
  };
  Text TextAt(uint64_t key, uint64_t place) const;

  std::vector<Entry> entries_;
  std::vector<Written> written_;  // in the order of their places
  Text texts_;
};

}  // namespace rpo
