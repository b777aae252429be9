#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace rpo {

class Platform;

// What a packing is checked by before its archive counts as saved: a packing that died may have left
// the old archive as it was, and an archiver killed under some systems reports success all the same.

// The file's size and CRC-32 (as a ZIP archive records them); nullopt when it cannot be read.
struct FileDigest {
  uint64_t size = 0;
  uint32_t crc = 0;
  bool operator==(const FileDigest&) const = default;
};
std::optional<FileDigest> DigestOf(Platform& platform, const Text& file);

// Whether the ZIP archive lists an entry with exactly these bytes: its recorded size and CRC-32 are the
// digest's. Only the archive's central directory is read (ZIP64 included); false when the archive
// cannot be read or its directory is not whole.
bool ArchiveHoldsDigest(Platform& platform, const Text& archive, const FileDigest& digest);

}  // namespace rpo
