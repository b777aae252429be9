#pragma once

#include <cstdint>
#include <limits>

namespace rpo::winapp {

// What a scroll bar is set to (its minimum is 0): SCROLLINFO's nMax, nPage and nPos.
struct ScrollBarSettings {
  int max = 0;
  int page = 1;
  int pos = 0;
  friend bool operator==(const ScrollBarSettings&, const ScrollBarSettings&) = default;
};

// Maps the view's positions 0 .. last (a top row less one, or a horizontal offset in pixels) onto a
// scroll bar, `page` positions showing at once. A bar's range is an int: a longer one (columns of
// billions of pixels) is scaled down to kMaxBarRange units. Either way the first and the last bar
// position are the first and the last position of the view.
class ScrollScale {
 public:
  static constexpr int64_t kMaxBarRange = std::numeric_limits<int>::max();

  ScrollScale(int64_t last, int64_t page);

  ScrollBarSettings Settings(int64_t position) const;
  // The view's position for a bar position (a dragged thumb's SIF_TRACKPOS, say).
  int64_t PositionFromBar(int64_t barPos) const;
  bool Scaled() const { return scaled_; }

 private:
  int64_t last_;
  int64_t page_;
  bool scaled_;
  int64_t barPage_ = 1;
  int64_t barLast_ = 0;
};

}  // namespace rpo::winapp
