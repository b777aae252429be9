#include "check/duplicates.h"

#include <algorithm>
#include <cstddef>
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

}  // namespace

void DuplicateIndex::Add(uint32_t file, uint32_t line, const IdentifierVerdict& verdict, TextView identifier) {
  if (verdict.kind == IdentifierKind::Empty) return;
  const uint64_t key = verdict.kind == IdentifierKind::Other ? HashOf(identifier) : verdict.key;
  entries_.push_back({key, file, line, texts_.size(), static_cast<uint32_t>(identifier.size())});
  texts_.append(identifier);
}

void DuplicateIndex::ForEachDuplicate(const std::function<void(const std::vector<Place>&)>& group) {
  const auto byPlace = [](const Entry& a, const Entry& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  };
  std::sort(entries_.begin(), entries_.end(), [&byPlace](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    return byPlace(a, b);
  });

  // The groups, each as its range of entries; identifiers of neither form split further by their text.
  std::vector<std::pair<size_t, size_t>> groups;
  for (size_t begin = 0; begin < entries_.size();) {
    size_t end = begin + 1;
    while (end < entries_.size() && entries_[end].key == entries_[begin].key) ++end;
    if (end - begin > 1) {
      if ((entries_[begin].key & kOtherTag) == kOtherTag) {
        std::stable_sort(entries_.begin() + static_cast<std::ptrdiff_t>(begin),
                         entries_.begin() + static_cast<std::ptrdiff_t>(end),
                         [this](const Entry& a, const Entry& b) { return TextOf(a) < TextOf(b); });
        for (size_t from = begin; from < end;) {
          size_t to = from + 1;
          while (to < end && TextOf(entries_[to]) == TextOf(entries_[from])) ++to;
          if (to - from > 1) groups.emplace_back(from, to);
          from = to;
        }
      } else {
        groups.emplace_back(begin, end);
      }
    }
    begin = end;
  }
  std::sort(groups.begin(), groups.end(),
            [this, &byPlace](const auto& a, const auto& b) { return byPlace(entries_[a.first], entries_[b.first]); });

  std::vector<Place> places;
  for (const auto& [begin, end] : groups) {
    places.clear();
    for (size_t i = begin; i < end; ++i) places.push_back({entries_[i].file, entries_[i].line, TextOf(entries_[i])});
    group(places);
  }
}

}  // namespace rpo
