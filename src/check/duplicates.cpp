#include "check/duplicates.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <tuple>

namespace rpo {

namespace {

// Identifiers of neither form are told apart by a hash of their text first, and by the text itself.
constexpr uint64_t kOtherTag = uint64_t{3} << 62;

uint64_t HashOf(TextView text) {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char16_t unit : text) {
    hash ^= unit;
    hash *= 1099511628211ULL;
  }
  return kOtherTag | (hash >> 2);
}

uint64_t PlaceOf(uint32_t file, uint32_t line) { return (uint64_t{file} << 32) | line; }

}  // namespace

void DuplicateIndex::Reserve(size_t more) {
  // Room that is never used is never touched either, and costs no memory: the lists never grow by
  // copying themselves into twice their size, which would hold both for a moment.
  entries_.reserve(entries_.size() + more);
  written_.reserve(written_.size() + more);
  texts_.reserve(texts_.size() + more * 16);
}

uint64_t DuplicateIndex::Add(uint32_t file, uint32_t line, const IdentifierVerdict& verdict, TextView identifier) {
  if (verdict.kind == IdentifierKind::Empty) return 0;
  const uint64_t place = PlaceOf(file, line);
  const bool other = verdict.kind == IdentifierKind::Other;
  const uint64_t key = other ? HashOf(identifier) : verdict.key;
  entries_.push_back({key, place});
  if (other || verdict.cyrillicPlaces != 0) {
    // Positions are 32-bit: four thousand million characters of odd identifiers are beyond any machine.
    if (texts_.size() + identifier.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    written_.push_back({place, static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(identifier.size())});
    texts_.append(identifier);
  }
  return key;
}

Text DuplicateIndex::IdentifierAt(uint64_t key, uint32_t file, uint32_t line) const {
  return key == 0 ? Text() : TextAt(key, PlaceOf(file, line));
}

Text DuplicateIndex::TextAt(uint64_t key, uint64_t place) const {
  const auto it = std::lower_bound(written_.begin(), written_.end(), place,
                                   [](const Written& w, uint64_t p) { return w.place < p; });
  if (it != written_.end() && it->place == place) return texts_.substr(it->offset, it->length);
  return IdentifierOfKey(key);
}

void DuplicateIndex::ForEachDuplicate(const std::function<void(const std::vector<Place>&)>& group) {
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return std::tie(a.key, a.place) < std::tie(b.key, b.place); });

  // The groups, each as its entries in the order of places; identifiers of neither form split further
  // by their text (equal hashes nearly always mean equal texts).
  std::vector<std::vector<Entry>> groups;
  for (size_t begin = 0; begin < entries_.size();) {
    size_t end = begin + 1;
    while (end < entries_.size() && entries_[end].key == entries_[begin].key) ++end;
    if (end - begin > 1 && (entries_[begin].key & kOtherTag) == kOtherTag) {
      std::vector<std::pair<Text, Entry>> texts;
      for (size_t i = begin; i < end; ++i) texts.emplace_back(TextAt(entries_[i].key, entries_[i].place), entries_[i]);
      std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t from = 0; from < texts.size();) {
        size_t to = from + 1;
        while (to < texts.size() && texts[to].first == texts[from].first) ++to;
        if (to - from > 1) {
          groups.emplace_back();
          for (size_t i = from; i < to; ++i) groups.back().push_back(texts[i].second);
        }
        from = to;
      }
    } else if (end - begin > 1) {
      groups.emplace_back(entries_.begin() + static_cast<std::ptrdiff_t>(begin),
                          entries_.begin() + static_cast<std::ptrdiff_t>(end));
    }
    begin = end;
  }
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a[0].place < b[0].place; });

  std::vector<Place> places;
  for (const auto& g : groups) {
    places.clear();
    for (const Entry& e : g)
      places.push_back({static_cast<uint32_t>(e.place >> 32), static_cast<uint32_t>(e.place), e.key});
    group(places);
  }
}

}  // namespace rpo
