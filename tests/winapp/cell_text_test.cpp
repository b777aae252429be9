/*
 * Checks that DisplayText returns a view of the cell itself when it has at most 4096 characters; a
 * longer cell is cut to its first 4096 characters plus an ellipsis, written into the caller's
 * scratch string, and the view points there.
 */
#include "winapp/cell_text.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace rpo::winapp {
namespace {

TEST(DisplayText, AShortCellIsDrawnWholeWithoutACopy) {
  const Text cell(4096, u'ж');
  Text scratch;
  const TextView shown = DisplayText(cell, scratch);
  EXPECT_EQ(shown.data(), cell.data());
  EXPECT_EQ(shown.size(), 4096U);
}

TEST(DisplayText, ALongCellIsCutAndEndsInAnEllipsis) {
  const Text cell(5'000'000, u'x');
  Text scratch;
  const TextView shown = DisplayText(cell, scratch);
  EXPECT_EQ(shown, Text(4096, u'x') + u"\u2026");
}

// 4097 characters is the shortest cell that gets cut; the scratch's old text is replaced rather
// than added to, and the view points into the scratch.
TEST(DisplayText, ACellJustOverTheLimitIsCutAndAScratchIsReused) {
  Text scratch = u"left over";
  const Text cell = Text(4096, u'a') + u"b";
  const TextView shown = DisplayText(cell, scratch);
  EXPECT_EQ(shown, Text(4096, u'a') + u"\u2026");
  EXPECT_EQ(shown.data(), scratch.data());
}

}  // namespace
}  // namespace rpo::winapp
