#include "winapp/scroll_scale.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rpo::winapp {
namespace {

// The last bar position that a thumb can reach, by the scroll bar's own rule.
int64_t LastBarPos(const ScrollBarSettings& s) { return int64_t{s.max} - s.page + 1; }

TEST(ScrollScale, AShortRangeMapsOneToOne) {
  const ScrollScale scale(80, 20);  // 100 rows, 20 in view: top rows 1 .. 81 are positions 0 .. 80
  EXPECT_FALSE(scale.Scaled());
  const ScrollBarSettings s = scale.Settings(37);
  EXPECT_EQ(s.pos, 37);
  EXPECT_EQ(s.page, 20);
  EXPECT_EQ(LastBarPos(s), 80);
  EXPECT_EQ(scale.PositionFromBar(37), 37);
  EXPECT_EQ(scale.PositionFromBar(500), 80);
  EXPECT_EQ(scale.Settings(-5).pos, 0);
}

TEST(ScrollScale, NothingToScrollHidesTheBar) {
  // A bar is hidden when its page is larger than its range.
  const ScrollBarSettings s = ScrollScale(0, 20).Settings(0);
  EXPECT_GT(s.page, s.max);
}

TEST(ScrollScale, TenMillionRowsAreEachABarPosition) {
  constexpr int64_t kRecords = 10'000'000;
  constexpr int64_t kPage = 37;
  constexpr int64_t kLast = kRecords - kPage;  // the last top row, less one
  const ScrollScale scale(kLast, kPage);
  const ScrollBarSettings last = scale.Settings(kLast);
  EXPECT_EQ(last.pos, LastBarPos(last));
  EXPECT_EQ(LastBarPos(last), kLast);
  // Bar positions beyond 16 bits: a thumb dragged there must be read through SIF_TRACKPOS.
  EXPECT_GT(LastBarPos(last), 65535);
  for (const int64_t row : {int64_t{0}, int64_t{65535}, int64_t{65536}, int64_t{5'000'001}, kLast}) {
    EXPECT_EQ(scale.Settings(row).pos, row);
    EXPECT_EQ(scale.PositionFromBar(row), row);
  }
  EXPECT_EQ(static_cast<double>(last.page) / (last.max + 1), static_cast<double>(kPage) / kRecords);
}

TEST(ScrollScale, AViewBeyondAnIntIsScaledAndReachesItsFirstAndLastPosition) {
  constexpr int64_t kLast = int64_t{1} << 42;  // columns of 2^31 pixels, two thousand of them
  const ScrollScale scale(kLast, 1000);
  EXPECT_TRUE(scale.Scaled());
  const ScrollBarSettings first = scale.Settings(0);
  const ScrollBarSettings last = scale.Settings(kLast);
  EXPECT_EQ(first.pos, 0);
  EXPECT_EQ(last.pos, LastBarPos(last));
  EXPECT_EQ(scale.PositionFromBar(0), 0);
  EXPECT_EQ(scale.PositionFromBar(LastBarPos(last)), kLast);
  // Every bar position leads to a position that leads back to it, and they rise together.
  int64_t previous = -1;
  for (int64_t bar = 0; bar <= LastBarPos(last); bar += LastBarPos(last) / 997) {
    const int64_t position = scale.PositionFromBar(bar);
    EXPECT_EQ(scale.Settings(position).pos, bar) << "bar " << bar;
    EXPECT_GT(position, previous);
    previous = position;
  }
  const int64_t middle = LastBarPos(last) / 2;
  EXPECT_NEAR(static_cast<double>(scale.PositionFromBar(middle)),
              static_cast<double>(kLast) * static_cast<double>(middle) / static_cast<double>(LastBarPos(last)), 1.0);
  EXPECT_GE(last.page, 1);
}

}  // namespace
}  // namespace rpo::winapp
