#pragma once

#include <cstddef>
#include <cstdint>

#include "table/record_data.h"

namespace rpo {

// Cuts the text of a RecordData into lines and fields while its bytes arrive: the one place that
// knows the line ends (CR, LF, NUL) and the separator "|". A line runs up to the first CR, LF or NUL;
// then one CR and then one LF are skipped. A NUL ends the text; a line end at the very end starts no
// further line. In the same pass it measures every field in UTF-16 code units for the width rule.
class LineCutter {
 public:
  // The text begins at byte `begin` of `data.bytes` (behind a byte-order mark) in `data.encoding`.
  // `wide` uses the processor's vector instructions where it has them; false keeps to the plain scan.
  // Lines beyond `memoryLimit` bytes for the data and the table's lists (0: no limit), or beyond what
  // 32-bit positions count, throw std::bad_alloc.
  LineCutter(RecordData& data, size_t begin, bool wide, uint64_t memoryLimit);

  // What the table takes for each line beside the line itself: the row order, the edited mark and the
  // search's head of the identifier.
  static constexpr uint64_t kTableBytesPerLine = sizeof(uint32_t) + 1 + sizeof(uint64_t);
  // The lines a text of `bytes` bytes is expected to hold at the most, for reserving.
  static uint64_t LinesFor(uint64_t bytes) { return bytes / 64 + 16; }
  // What the data and the table take for a text of `bytes` bytes of expected lines.
  static uint64_t BytesFor(uint64_t bytes) {
    return bytes + kBytesPadding + LinesFor(bytes) * (sizeof(RecordLine) + kTableBytesPerLine);
  }

  // Cuts the bytes before `available`; what cannot be told yet (a line's end, a CR's LF) waits.
  void Cut(size_t available);
  // No bytes follow `end`: the last line ends there.
  void Finish(size_t end);
  // A NUL ended the text: nothing after it belongs to the file.
  bool Stopped() const { return stopped_; }

 private:
  template <CellEncoding kEncoding>
  void CutBlocks(size_t limit);
  template <CellEncoding kEncoding>
  void CutUnits(size_t limit);
  // A CR ended the last line at the end of what had arrived: an LF right after it belongs to it.
  template <CellEncoding kEncoding>
  void TakePendingLf(size_t limit);
  // A "|" at `at`; `adjust` as adjust_ there.
  template <CellEncoding kEncoding>
  void Separator(size_t at, int64_t adjust);
  // A CR, LF or NUL at `at`; returns where the scan goes on.
  template <CellEncoding kEncoding>
  size_t LineEnd(size_t at, int64_t adjust, size_t limit);
  template <CellEncoding kEncoding>
  uint32_t FieldLength(size_t at, int64_t adjust) const;
  void AddLine(size_t end);
  void Grow();

  RecordData& data_;
  bool wide_;
  uint64_t memoryLimit_;
  size_t pos_;               // where the scan goes on
  size_t lineBegin_;         // where the line being cut begins
  size_t fieldBegin_;        // where the field being cut begins
  int64_t fieldAdjust_ = 0;  // UTF-8: continuation bytes less four-byte leads before fieldBegin_
  int64_t adjust_ = 0;       // the same before pos_
  uint32_t field_ = 0;       // the field being cut, counted in its line from 0
  uint32_t columns_ = 0;     // the header's fields (0 until the header is cut)
  bool pendingCr_ = false;
  bool stopped_ = false;
  // The longest fields by column (RecordData::innerLongest, lastLongest); the entry at columns_ takes
  // the fields beyond the header's.
  std::vector<uint32_t> inner_;
  std::vector<uint32_t> last_;
};

}  // namespace rpo
