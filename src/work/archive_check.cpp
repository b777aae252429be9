/*
 * Checks whether a ZIP archive lists an entry whose recorded uncompressed size and CRC-32 match a
 * file's. DigestOf streams the whole file through Crc32 in kChunk pieces. ArchiveHoldsDigest reads
 * only the archive's last kTailLimit bytes through ReadTail, finds the end of central directory
 * record in them, follows the ZIP64 locator when a field is saturated, and walks the central
 * directory entries. A read failure, or any structure that does not fit inside the tail, gives
 * nullopt or false.
 */
#include "work/archive_check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/exception.h"
#include "platform/platform.h"

namespace rpo {

namespace {

// The end of an archive that is read: its central directory must lie inside (a directory of some
// hundred thousand entries does).
constexpr uint64_t kTailLimit = uint64_t{64} << 20;
// Buffer size for both streaming reads; ReadTail also uses it to skip the bytes before the tail.
constexpr size_t kChunk = size_t{4} << 20;

// CRC-32 (the polynomial of ZIP), eight bytes at a time.
class Crc32 {
 public:
  // Builds table_[0] as the usual byte-at-a-time table, then each table_[t][i] as the CRC of byte
  // i followed by t zero bytes, which lets Add fold eight bytes per step.
  Crc32() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
      // applied without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      table_[0][i] = c;
    }
    for (size_t t = 1; t < table_.size(); ++t) {
      for (uint32_t i = 0; i < 256; ++i) table_[t][i] = (table_[t - 1][i] >> 8) ^ table_[0][table_[t - 1][i] & 0xFF];
    }
  }
  // crc_ is kept finished (inverted), so it is inverted back first and again at the end;
  // consecutive calls over consecutive chunks thus give the CRC of their concatenation, and with
  // no input value() stays 0, the CRC of empty data.
  void Add(const unsigned char* p, size_t n) {
    uint32_t c = ~crc_;
    for (; n >= 8; p += 8, n -= 8) {
      // The first four bytes, little-endian, are folded into the register; byte j of the block
      // goes through table_[7 - j].
      const uint32_t low = c ^ (p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
      c = table_[7][low & 0xFF] ^ table_[6][(low >> 8) & 0xFF] ^ table_[5][(low >> 16) & 0xFF] ^ table_[4][low >> 24] ^
          table_[3][p[4]] ^ table_[2][p[5]] ^ table_[1][p[6]] ^ table_[0][p[7]];
    }
    for (; n > 0; ++p, --n) c = (c >> 8) ^ table_[0][(c ^ *p) & 0xFF];
    crc_ = ~c;
  }
  uint32_t value() const { return crc_; }

 private:
  std::array<std::array<uint32_t, 256>, 8> table_{};
  uint32_t crc_ = 0;
};

// Reads a little-endian unsigned value of `bytes` bytes (at most 8), last byte first: the bytes
// 0x34 0x12 with bytes 2 give 0x1234.
uint64_t Le(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The last bytes of a file (at most kTailLimit), and where they begin in it.
struct Tail {
  std::string bytes;
  uint64_t start = 0;
};

// nullopt when the file cannot be opened or read (an Exception) or ends before its reported size.
std::optional<Tail> ReadTail(Platform& platform, const Text& path) {
  try {
    const std::unique_ptr<FileReader> reader = platform.OpenForReading(path);
    const uint64_t size = reader->Size();
    Tail tail;
    // A 100 MiB file gives start 36 MiB and a 64 MiB tail; a file no longer than kTailLimit is
    // read whole from 0.
    tail.start = size > kTailLimit ? size - kTailLimit : 0;
    std::string chunk(kChunk, '\0');
    uint64_t at = 0;
    // The bytes before the tail are read into chunk and dropped, never more than tail.start of
    // them.
    while (at < tail.start) {
      const size_t n = reader->Read(chunk.data(), static_cast<size_t>(std::min<uint64_t>(kChunk, tail.start - at)));
      if (n == 0) return std::nullopt;
      at += n;
    }
    tail.bytes.resize(static_cast<size_t>(size - tail.start));
    size_t filled = 0;
    while (filled < tail.bytes.size()) {
      const size_t n = reader->Read(tail.bytes.data() + filled, tail.bytes.size() - filled);
      if (n == 0) return std::nullopt;
      filled += n;
    }
    return tail;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<FileDigest> DigestOf(Platform& platform, const Text& file) {
  try {
    const std::unique_ptr<FileReader> reader = platform.OpenForReading(file);
    std::string chunk(kChunk, '\0');
    Crc32 crc;
    FileDigest digest;
    // Read returning 0 ends the loop; an empty file gives size 0 and crc 0.
    for (size_t n; (n = reader->Read(chunk.data(), chunk.size())) > 0;) {
      crc.Add(reinterpret_cast<const unsigned char*>(chunk.data()), n);
      digest.size += n;
    }
    digest.crc = crc.value();
    return digest;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

bool ArchiveHoldsDigest(Platform& platform, const Text& archive, const FileDigest& digest) {
  const std::optional<Tail> tail = ReadTail(platform, archive);
  // 22 bytes is the smallest end of central directory record, the one with an empty comment.
  if (!tail || tail->bytes.size() < 22) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(tail->bytes.data());
  const size_t size = tail->bytes.size();

  // The end of central directory record, found from the end: the archive's comment follows it exactly.
  size_t end = size - 22;
  // A candidate counts only when its signature matches and its comment length (offset 20) makes it
  // end exactly at the file's end: with a 1000-byte tail and a 10-byte comment it is found at 968,
  // as 968 + 22 + 10 = 1000.
  for (;; --end) {
    if (Le(data + end, 4) == 0x06054b50 && end + 22 + Le(data + end + 20, 2) == size) break;
    // Tested before the decrement, so end never wraps; the scan also stops once the record would
    // need a comment longer than its 2-byte field holds.
    if (end == 0 || size - end >= 22 + 0xFFFF) return false;
  }
  uint64_t directorySize = Le(data + end + 12, 4);
  uint64_t directoryOffset = Le(data + end + 16, 4);
  // A saturated entry count, directory size or directory offset means the real values are in the
  // ZIP64 record.
  if (Le(data + end + 10, 2) == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    // ZIP64: a locator just before the record names where the larger record lies.
    if (end < 20 || Le(data + end - 20, 4) != 0x07064b50) return false;
    const uint64_t record = Le(data + end - 20 + 8, 8);
    // The record's 56 fixed bytes must lie in the tail and end before the locator, keeping the
    // reads at r + 40 and r + 48 in bounds.
    if (record < tail->start || record - tail->start + 56 > end - 20) return false;
    const unsigned char* r = data + (record - tail->start);
    if (Le(r, 4) != 0x06064b50) return false;
    directorySize = Le(r + 40, 8);
    directoryOffset = Le(r + 48, 8);
  }
  // A directory starting before the tail was never read, so the check gives false rather than a
  // partial answer.
  if (directoryOffset < tail->start) return false;
  auto at = static_cast<size_t>(directoryOffset - tail->start);
  // Written as subtractions so a huge directorySize cannot overflow; the directory must end at or
  // before the end record.
  if (at > end || directorySize > end - at) return false;
  const size_t directoryEnd = at + static_cast<size_t>(directorySize);

  // 46 bytes is the fixed part of a central directory entry; a remnant shorter than that ends the
  // walk.
  while (at + 46 <= directoryEnd) {
    const unsigned char* entry = data + at;
    if (Le(entry, 4) != 0x02014b50) return false;
    const auto crc = static_cast<uint32_t>(Le(entry + 16, 4));
    uint64_t entrySize = Le(entry + 24, 4);
    const size_t nameLength = Le(entry + 28, 2);
    const size_t extraLength = Le(entry + 30, 2);
    const size_t commentLength = Le(entry + 32, 2);
    const size_t next = at + 46 + nameLength + extraLength + commentLength;
    if (next > directoryEnd) return false;
    // entrySize is first set to all ones, and keeps that value when no usable ZIP64 field is
    // found.
    if (entrySize == 0xFFFFFFFF) {
      // The size is in the ZIP64 extra field (its first value).
      entrySize = ~uint64_t{0};
      // Each extra field is a 2-byte id, a 2-byte length and its data; the walk stops at the end
      // of this entry's extra area.
      for (size_t x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
        const uint64_t id = Le(data + x, 2);
        const size_t length = Le(data + x + 2, 2);
        // Id 1 is the ZIP64 extended information field, and the bound keeps the 8-byte read inside
        // the directory.
        if (id == 0x0001 && length >= 8 && x + 4 + 8 <= directoryEnd) {
          entrySize = Le(data + x + 4, 8);
          break;
        }
        x += 4 + length;
      }
    }
    // Only size and CRC are compared, never the name.
    if (entrySize == digest.size && crc == digest.crc) return true;
    at = next;
  }
  return false;
}

}  // namespace rpo
