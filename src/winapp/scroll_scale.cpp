#include "winapp/scroll_scale.h"

#include <algorithm>

namespace rpo::winapp {

namespace {

// a * b / c rounded to the nearest, for a, b >= 0 and c > 0; the product in 128 bits, since a view's
// width may be as large as 2^31 pixels for each of many columns.
__extension__ using Wide = __int128;
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  return static_cast<int64_t>((static_cast<Wide>(a) * b + c / 2) / c);
}

}  // namespace

ScrollScale::ScrollScale(int64_t last, int64_t page)
    : last_(std::max<int64_t>(last, 0)), page_(std::max<int64_t>(page, 1)), scaled_(last_ + page_ > kMaxBarRange) {
  if (!scaled_) return;
  // The thumb keeps its share of the track: a page of the whole.
  barPage_ = std::clamp<int64_t>(MulDivRound(page_, kMaxBarRange, last_ + page_), 1, kMaxBarRange - 1);
  barLast_ = kMaxBarRange - barPage_;
}

ScrollBarSettings ScrollScale::Settings(int64_t position) const {
  position = std::clamp<int64_t>(position, 0, last_);
  if (!scaled_) {
    return {static_cast<int>(last_ + page_ - 1), static_cast<int>(page_), static_cast<int>(position)};
  }
  return {static_cast<int>(kMaxBarRange - 1), static_cast<int>(barPage_),
          static_cast<int>(MulDivRound(position, barLast_, last_))};
}

int64_t ScrollScale::PositionFromBar(int64_t barPos) const {
  if (!scaled_) return std::clamp<int64_t>(barPos, 0, last_);
  return MulDivRound(std::clamp<int64_t>(barPos, 0, barLast_), last_, barLast_);
}

}  // namespace rpo::winapp
