/*
 * Checks how FrameChanges compares a frame with the one taken before it. take() returns whether
 * there is something new to show, and the line flags say where. Both tests feed frames in sequence
 * to one object, so each expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/window/frame_changes.h"

namespace host {
namespace {

std::vector<int> flagged(const FrameChanges& changes) {
  std::vector<int> lines;
  for (int y = 0; y < changes.height(); ++y) {
    if (changes.changed_lines()[y]) lines.push_back(y);
  }
  return lines;
}

std::vector<int> every_line(int height) {
  std::vector<int> lines;
  for (int y = 0; y < height; ++y) lines.push_back(y);
  return lines;
}

TEST(WindowFrameChanges, OnlyTheLinesThatDifferFromTheFrameBeforeCountAsChanged) {
  constexpr int kWidth = 4, kHeight = 6;
  std::vector<uint32_t> frame(kWidth * kHeight, 0x112233);
  FrameChanges changes;
  EXPECT_TRUE(changes.take(frame.data(), kWidth, kHeight));
  EXPECT_EQ(flagged(changes), every_line(kHeight)) << "the first frame is new everywhere";

  // An identical frame must also clear the flags left by the first one.
  EXPECT_FALSE(changes.take(frame.data(), kWidth, kHeight));
  EXPECT_TRUE(flagged(changes).empty());

  frame[2 * kWidth + 3] = 0xFFFFFF;  // the last pixel of line 2
  frame[5 * kWidth] = 0x000001;      // the first of line 5
  EXPECT_TRUE(changes.take(frame.data(), kWidth, kHeight));
  EXPECT_EQ(flagged(changes), (std::vector<int>{2, 5}));
  EXPECT_EQ(changes.pixels()[2 * kWidth + 3], 0xFFFFFFu) << "the copy follows the frame";

  frame[0] = 0xABCDEF;
  changes.forget();
  EXPECT_TRUE(changes.take(frame.data(), kWidth, kHeight));
  EXPECT_EQ(flagged(changes), every_line(kHeight)) << "after forget()";
}

TEST(WindowFrameChanges, AChangeOfSizeMakesEveryLineNew) {
  const std::vector<uint32_t> frame(8 * 4, 0);
  FrameChanges changes;
  // Both shapes hold 32 zero pixels, so only the size can make the second frame new.
  changes.take(frame.data(), 8, 4);
  // The same pixels read as another mode: text is wider than graphics.
  EXPECT_TRUE(changes.take(frame.data(), 4, 8));
  EXPECT_EQ(changes.width(), 4);
  EXPECT_EQ(flagged(changes), every_line(8));
  EXPECT_FALSE(changes.take(nullptr, 4, 8)) << "no picture";
  EXPECT_FALSE(changes.take(frame.data(), 0, 8));
}

}  // namespace
}  // namespace host
