#include "table/sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/large_memory.h"

namespace rpo {

namespace {

// The sort compares keys in one of two forms, chosen so that their order is exactly that of the cell
// texts as UTF-16 code units:
// - bytes: the file's own bytes mapped through a 256-entry order table: for a code page the rank of
//   each byte's code unit; for UTF-8 the bytes themselves, but with the leads of four-byte sequences
//   (surrogate pairs in UTF-16) moved before those of U+E000..U+FFFF. No key byte is 0 (a NUL ends
//   the text), so 0 pads a short key.
// - units: the texts decoded, for UTF-16 files, and wherever an edited cell cannot be put in bytes.
struct Keyed {
  uint64_t head[2];  // the first 16 ordered bytes, or 8 units, packed so that numbers order as keys
  const void* key;
  uint32_t size;  // bytes or units
  uint32_t position;
};

using OrderTable = std::array<uint8_t, 256>;

// From this many rows on, the work is shared by two threads.
constexpr uint32_t kTwoThreadsFrom = 100'000;

// Runs work(first, last) over [0, n), in two halves on two threads where n is large.
template <typename Work>
void InHalves(uint32_t n, Work&& work) {
  if (n < kTwoThreadsFrom) {
    work(0, n);
    return;
  }
  std::thread second([&] { work(n / 2, n); });
  work(0, n / 2);
  second.join();
}

OrderTable CodePageOrder(const std::array<char16_t, 256>& units) {
  std::array<uint8_t, 255> bytes{};
  for (size_t b = 1; b < 256; ++b) bytes[b - 1] = static_cast<uint8_t>(b);
  std::stable_sort(bytes.begin(), bytes.end(), [&](uint8_t a, uint8_t b) { return units[a] < units[b]; });
  OrderTable order{};
  uint8_t rank = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Bytes that decode alike rank alike.
    if (i == 0 || units[bytes[i]] != units[bytes[i - 1]]) ++rank;
    order[bytes[i]] = rank;
  }
  return order;
}

OrderTable Utf8Order() {
  OrderTable order{};
  for (size_t b = 0; b < 256; ++b) order[b] = static_cast<uint8_t>(b);
  // Leads F0..F4 (U+10000 and above: D800.. in UTF-16) before EE, EF (U+E000..U+FFFF).
  for (uint8_t lead = 0xF0; lead <= 0xF4; ++lead) order[lead] = static_cast<uint8_t>(lead - 2);
  order[0xEE] = 0xF3;
  order[0xEF] = 0xF4;
  return order;
}

// An edited cell's text in the file's bytes; false where it cannot be (a character the code page does
// not have, an unpaired surrogate).
bool ToBytes(const RecordData& data, const std::vector<int16_t>& byteOf, TextView text, std::string& out) {
  if (data.encoding == CellEncoding::Ansi) {
    for (const char16_t unit : text) {
      const int16_t b = byteOf[unit];
      if (b <= 0) return false;
      out += static_cast<char>(b);
    }
    return true;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit == 0) return false;
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      const char32_t point = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
      out += static_cast<char>(0xF0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      return false;
    }
  }
  return true;
}

class KeyTable {
 public:
  KeyTable(const RecordTable& table, int col, uint32_t n) {
    const RecordData& data = table.data();
    // Edited cells of this column, by record, in the form of the keys.
    std::unordered_map<uint32_t, std::pair<size_t, size_t>> editedAt;
    bytes_ = data.encoding != CellEncoding::Utf16;
    if (bytes_ && table.AnyEdits()) {
      std::vector<int16_t> byteOf;
      if (data.encoding == CellEncoding::Ansi) {
        byteOf.assign(0x10000, -1);
        for (size_t b = 255; b >= 1; --b) byteOf[data.ansi[b]] = static_cast<int16_t>(b);
      }
      table.ForEachEdit([&](uint32_t record, int editCol, TextView text) {
        if (!bytes_ || editCol != col) return;
        const size_t offset = editedBytes_.size();
        if (!ToBytes(data, byteOf, text, editedBytes_)) {
          bytes_ = false;
          return;
        }
        editedAt[record] = {offset, editedBytes_.size() - offset};
      });
      // The head reads 16 bytes from a key's start.
      editedBytes_.append(16, '\0');
    }
    keyed_.resize_for_overwrite(n);
    if (bytes_) {
      order_ = data.encoding == CellEncoding::Ansi ? CodePageOrder(data.ansi) : Utf8Order();
      auto fill = [&](uint32_t first, uint32_t last) {
        for (uint32_t p = first; p < last; ++p) {
          const uint32_t record = table.RecordFor(col, static_cast<int>(p) + 1);
          CellBytes cell;
          if (!editedAt.empty()) {
            const auto it = editedAt.find(record);
            if (it != editedAt.end()) {
              cell = {editedBytes_.data() + it->second.first, static_cast<uint32_t>(it->second.second)};
            }
          }
          if (cell.data == nullptr) cell = table.FieldOf(record, col);
          keyed_[p] = {{ByteHead(cell.data, cell.size, 0), ByteHead(cell.data, cell.size, 8)}, cell.data, cell.size, p};
        }
      };
      InHalves(n, fill);
    } else {
      // Decoded, one after the other; placed once all are in, since the text may move as it grows.
      std::vector<size_t> offsets(n + 1);
      for (uint32_t p = 0; p < n; ++p) {
        offsets[p] = units_.size();
        const int row = static_cast<int>(p) + 1;
        const uint32_t record = table.RecordFor(col, row);
        if (const auto edit = table.EditOf(record, col)) {
          units_.append(*edit);
        } else {
          AppendText(data, table.FieldOf(record, col), units_);
        }
      }
      offsets[n] = units_.size();
      for (uint32_t p = 0; p < n; ++p) {
        const char16_t* key = units_.data() + offsets[p];
        const auto size = static_cast<uint32_t>(offsets[p + 1] - offsets[p]);
        keyed_[p] = {{UnitHead(key, size, 0), UnitHead(key, size, 4)}, key, size, p};
      }
    }
  }

  LargeArray<Keyed>& keyed() { return keyed_; }

  // Whether key a comes before key b, and whether they are equal (their heads being equal).
  bool TailLess(const Keyed& a, const Keyed& b) const {
    if (bytes_) {
      if (a.size <= 16 && b.size <= 16) return false;
      const auto* x = static_cast<const uint8_t*>(a.key);
      const auto* y = static_cast<const uint8_t*>(b.key);
      return std::lexicographical_compare(x + 16, x + std::max<uint32_t>(a.size, 16), y + 16,
                                          y + std::max<uint32_t>(b.size, 16),
                                          [&](uint8_t p, uint8_t q) { return order_[p] < order_[q]; });
    }
    if (a.size <= 8 && b.size <= 8) return false;
    const auto* x = static_cast<const char16_t*>(a.key);
    const auto* y = static_cast<const char16_t*>(b.key);
    return TextView(x + 8, std::max<uint32_t>(a.size, 8) - 8) < TextView(y + 8, std::max<uint32_t>(b.size, 8) - 8);
  }
  bool Less(const Keyed& a, const Keyed& b) const {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return TailLess(a, b);
  }
  bool Same(const Keyed& a, const Keyed& b) const {
    return a.head[0] == b.head[0] && a.head[1] == b.head[1] && !TailLess(a, b) && !TailLess(b, a);
  }

 private:
  uint64_t ByteHead(const char* key, uint32_t size, uint32_t from) const {
    uint64_t head = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(key);
    for (uint32_t k = from; k < from + 8; ++k) head = (head << 8) | (k < size ? order_[bytes[k]] : 0u);
    return head;
  }
  static uint64_t UnitHead(const char16_t* key, uint32_t size, uint32_t from) {
    uint64_t head = 0;
    for (uint32_t k = from; k < from + 4; ++k) head = (head << 16) | (k < size ? key[k] : 0u);
    return head;
  }

  bool bytes_ = true;
  OrderTable order_{};
  std::string editedBytes_;
  Text units_;
  LargeArray<Keyed> keyed_;
};

// Sorts the keys: spread into buckets by their first 16 bits, each bucket sorted by itself, the buckets
// shared out between two threads.
void SortKeys(const KeyTable& keys, LargeArray<Keyed>& keyed) {
  const auto n = static_cast<uint32_t>(keyed.size());
  auto less = [&](const Keyed& a, const Keyed& b) { return keys.Less(a, b); };
  if (n < kTwoThreadsFrom) {
    std::sort(keyed.begin(), keyed.end(), less);
    return;
  }
  constexpr size_t kBuckets = size_t{1} << 16;
  auto bucketOf = [](const Keyed& k) { return static_cast<size_t>(k.head[0] >> 48); };
  std::vector<uint32_t> start(kBuckets + 1, 0);
  for (const Keyed& k : keyed) ++start[bucketOf(k) + 1];
  for (size_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
  LargeArray<Keyed> spread;
  spread.resize_for_overwrite(n);
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const Keyed& k : keyed) spread[next[bucketOf(k)]++] = k;
  }
  // The first thread takes the buckets up to about half of the keys.
  const size_t middle = static_cast<size_t>(std::lower_bound(start.begin(), start.end(), n / 2) - start.begin());
  auto sortBuckets = [&](size_t first, size_t last) {
    for (size_t b = first; b < last; ++b) {
      if (start[b + 1] - start[b] > 1) std::sort(spread.begin() + start[b], spread.begin() + start[b + 1], less);
    }
  };
  std::thread second([&] { sortBuckets(middle, kBuckets); });
  sortBuckets(0, middle);
  second.join();
  keyed.swap(spread);
}

}  // namespace

// The selection sort exchanges the row at position i with the first (lowest) position m holding the
// smallest remaining key. That smallest key is known in advance (the keys' ascending order), so only
// "which position holds it first" has to be found. Keys are ranked into groups of equal texts. A key of
// its own (the usual case) only has to know where it stands now; a group keeps its members' positions
// in a min-heap. Since every position above i is already placed, i itself is always the top of its own
// group's heap: an exchange pops i from that heap and pushes m. The work for each row is then a few
// sequential reads and, when something moves, two writes at the position it moves to.
void SortByColumn(RecordTable& table, int col) {
  if (col < 0 || col >= table.ColCount()) return;
  const auto n = static_cast<uint32_t>(table.RowCount() - 1);  // records at rows 1 .. n
  if (n < 2) return;

  KeyTable keys(table, col, n);
  LargeArray<Keyed>& keyed = keys.keyed();
  SortKeys(keys, keyed);

  // Keys are numbered by their rank, 0 .. n - 1; position i receives a key of the group that holds key i.
  constexpr uint32_t kInGroup = uint32_t{1} << 31;  // positions and key numbers stay below it
  LargeArray<uint32_t> recordOf;                    // each key's record
  LargeArray<uint32_t> keyAt;                       // the key now standing at each position
  LargeArray<uint32_t> where;  // a key of its own: its position now; in a group: kInGroup | first key
  LargeArray<uint32_t> heap;   // a group's members' positions, heap[first, end[first]), in key order
  LargeArray<uint32_t> end;    // the end of each group's heap, at its first key
  recordOf.resize_for_overwrite(n);
  keyAt.resize_for_overwrite(n);
  where.resize_for_overwrite(n);
  heap.resize_for_overwrite(n);  // pages that no group touches are never taken
  end.resize_for_overwrite(n);
  const std::greater<> minHeap;
  for (uint32_t first = 0; first < n;) {
    uint32_t last = first + 1;
    while (last < n && keys.Same(keyed[last], keyed[first])) ++last;
    const bool alone = last - first == 1;
    for (uint32_t k = first; k < last; ++k) {
      const uint32_t position = keyed[k].position;
      recordOf[k] = table.RecordAt(static_cast<int>(position) + 1);
      keyAt[position] = k;
      where[k] = alone ? position : kInGroup | first;
      if (!alone) heap[k] = position;
    }
    if (!alone) {
      end[first] = last;
      std::make_heap(heap.begin() + first, heap.begin() + last, minHeap);
    }
    first = last;
  }
  keyed = LargeArray<Keyed>();

  std::vector<uint32_t> order(n);  // the record placed at each position
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t m;       // where the key placed at i stands
    uint32_t placed;  // that key
    if ((where[i] & kInGroup) == 0) {
      m = where[i];
      placed = i;
    } else {
      const uint32_t first = where[i] & ~kInGroup;
      std::pop_heap(heap.begin() + first, heap.begin() + end[first], minHeap);
      m = heap[--end[first]];
      placed = keyAt[m];
    }
    order[i] = recordOf[placed];
    if (m == i) continue;
    // The key at i moves to m.
    const uint32_t moved = keyAt[i];
    keyAt[m] = moved;
    if ((where[moved] & kInGroup) == 0) {
      where[moved] = m;
    } else {
      // In its group's heap, m takes the place of i (the top).
      const uint32_t first = where[moved] & ~kInGroup;
      auto* const gFirst = heap.begin() + first;
      auto* const gLast = heap.begin() + end[first];
      std::pop_heap(gFirst, gLast, minHeap);
      *(gLast - 1) = m;
      std::push_heap(gFirst, gLast, minHeap);
    }
  }
  table.SetRecordsInOrder(1, order);
}

}  // namespace rpo
