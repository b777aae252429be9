// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.
#include "table/reference/sort.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace rpo::reference {

// The selection sort exchanges the row at position i with the first (lowest) position m holding the
// smallest remaining key. That smallest key is known in advance (the keys' ascending order), so only
// "which position holds it first" has to be found. Keys are ranked into groups of equal texts; each
// group keeps its unplaced positions in a min-heap. Since every position above i is already placed,
// i itself is always the top of its own group's heap: an exchange pops i from that heap and pushes m.
// Every group keeps its size except the one being placed, so the groups live side by side in one array.
void SortByColumn(RecordTable& table, int col) {
  if (col < 0 || col >= table.ColCount()) return;
  const auto n = static_cast<uint32_t>(table.RowCount() - 1);  // records at rows 1 .. n
  if (n < 2) return;

  // The first eight code units, packed so that the numbers order as the texts do (a shorter text is
  // padded with zeros), decide most comparisons without reaching into the texts.
  struct Keyed {
    uint64_t head[2];
    TextView key;
    uint32_t position;
  };
  auto fill = [](Keyed& keyed) {
    for (size_t k = 0; k < 8; ++k) {
      uint64_t& head = keyed.head[k / 4];
      head = (head << 16) | (k < keyed.key.size() ? keyed.key[k] : 0u);
    }
  };
  std::vector<Keyed> keyed(n);
  for (uint32_t p = 0; p < n; ++p) {
    keyed[p] = {{0, 0}, table.Cell(col, static_cast<int>(p) + 1), p};
    fill(keyed[p]);
  }
  auto sameKey = [](const Keyed& a, const Keyed& b) {
    return a.head[0] == b.head[0] && a.head[1] == b.head[1] && a.key == b.key;
  };
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return a.key < b.key;
  });

  std::vector<uint32_t> groupOf(n);  // the group of the key now standing at each position
  std::vector<uint32_t> heap(n);     // the groups' position heaps, side by side in key order
  std::vector<uint32_t> begin;       // each group's heap is heap[begin[g], end[g])
  std::vector<uint32_t> end;
  for (uint32_t k = 0; k < n; ++k) {
    if (k == 0 || !sameKey(keyed[k], keyed[k - 1])) {
      if (k > 0) end.push_back(k);
      begin.push_back(k);
    }
    groupOf[keyed[k].position] = static_cast<uint32_t>(begin.size() - 1);
    heap[k] = keyed[k].position;
  }
  end.push_back(n);
  keyed = {};
  const std::greater<> minHeap;
  for (size_t g = 0; g < begin.size(); ++g) {
    if (end[g] - begin[g] > 1) std::make_heap(heap.begin() + begin[g], heap.begin() + end[g], minHeap);
  }

  std::vector<uint32_t> order(n);  // the record standing at each position
  for (uint32_t p = 0; p < n; ++p) order[p] = table.RecordAt(static_cast<int>(p) + 1);

  uint32_t smallest = 0;  // the group of the smallest key not yet placed
  for (uint32_t i = 0; i + 1 < n; ++i) {
    while (begin[smallest] == end[smallest]) ++smallest;
    const auto first = heap.begin() + begin[smallest];
    std::pop_heap(first, heap.begin() + end[smallest], minHeap);
    const uint32_t m = heap[--end[smallest]];
    if (m == i) continue;
    // The key at i moves to m: in its group's heap, m takes the place of i (the top).
    const uint32_t g = groupOf[i];
    const auto gFirst = heap.begin() + begin[g];
    const auto gLast = heap.begin() + end[g];
    std::pop_heap(gFirst, gLast, minHeap);
    *(gLast - 1) = m;
    std::push_heap(gFirst, gLast, minHeap);
    groupOf[m] = g;
    std::swap(order[i], order[m]);
  }
  table.SetRecordsInOrder(1, order);
}

}  // namespace rpo::reference
