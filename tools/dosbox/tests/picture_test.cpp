#include "tools/dosbox/picture.h"

#include <gtest/gtest.h>

#include "tools/dosbox/wrapped_split.h"

namespace dosbox_compare {
namespace {

TEST(ReduceToDac, BothWideningsGiveTheDacValueBack) {
  for (int v = 0; v < 64; ++v) {
    const uint8_t dosbox = static_cast<uint8_t>((v << 2) | (v >> 4));
    const uint8_t scaled = static_cast<uint8_t>((v * 255 + 31) / 63);
    const uint8_t rgb8[6] = {dosbox, dosbox, dosbox, scaled, scaled, scaled};
    const Picture picture = reduce_to_dac(2, 1, rgb8);
    EXPECT_EQ(picture.rgb6, std::vector<uint8_t>(6, static_cast<uint8_t>(v))) << v;
  }
}

TEST(PictureHash, DependsOnPixelsAndSize) {
  const Picture a{2, 1, {1, 2, 3, 4, 5, 6}};
  Picture b = a;
  EXPECT_EQ(picture_hash(a), picture_hash(b));
  b.rgb6[5] = 7;
  EXPECT_NE(picture_hash(a), picture_hash(b));
  const Picture tall{1, 2, a.rgb6};
  EXPECT_NE(picture_hash(a), picture_hash(tall));
}

// A screen of 8 x 4 pixels whose pixel i has the grey level i + 1; colour 0 is 0.
Picture numbered_screen() {
  Picture screen{8, 4, {}};
  for (int i = 0; i < 32; ++i) screen.rgb6.insert(screen.rgb6.end(), 3, uint8_t(i + 1));
  return screen;
}

// The grey levels of one row of a picture.
std::vector<int> row_of(const Picture& picture, int y) {
  std::vector<int> row;
  for (int x = 0; x < picture.width; ++x)
    row.push_back(picture.rgb6[size_t(y * picture.width + x) * 3]);
  return row;
}

TEST(WrappedSplit, ShiftedScreenAboveTheSplitAndTheScreenBelowIt) {
  const uint8_t colour0[3] = {0, 0, 0};
  const Picture screen = numbered_screen();
  const std::vector<int> shifted_row0 = {0, 0, 0, 0, 1, 2, 3, 4};
  const std::vector<int> shifted_row1 = {5, 6, 7, 8, 9, 10, 11, 12};

  // Split at row 0: the whole screen as it is.
  EXPECT_EQ(wrapped_split(screen, colour0, 0, 1).rgb6, screen.rgb6);

  const Picture shown = wrapped_split(screen, colour0, 2, 1);
  EXPECT_EQ(row_of(shown, 0), shifted_row0);
  EXPECT_EQ(row_of(shown, 1), shifted_row1);
  EXPECT_EQ(row_of(shown, 2), row_of(screen, 0));
  EXPECT_EQ(row_of(shown, 3), row_of(screen, 1));

  // Beyond the screen: no lower part.
  const Picture all_upper = wrapped_split(screen, colour0, 400, 1);
  EXPECT_EQ(row_of(all_upper, 3), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28}));
}

TEST(WrappedSplit, TwoLinesAPixelRow) {
  // The numbered screen with each pixel row drawn twice, as 400-line recordings are.
  const Picture rows = numbered_screen();
  Picture screen{8, 8, {}};
  for (int y = 0; y < 8; ++y) {
    const auto row = rows.rgb6.begin() + (y / 2) * 8 * 3;
    screen.rgb6.insert(screen.rgb6.end(), row, row + 8 * 3);
  }
  const uint8_t colour0[3] = {0, 0, 0};
  // A split at line 3: lines 0 to 2 above it, shifted; from line 3 the screen from its top.
  const Picture shown = wrapped_split(screen, colour0, 3, 2);
  EXPECT_EQ(row_of(shown, 0), (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(row_of(shown, 1), (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(row_of(shown, 2), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
  for (int y = 3; y < 8; ++y) EXPECT_EQ(row_of(shown, y), row_of(screen, y - 3)) << y;
}

TEST(RoundTo, Rgb565KeepsGreenAndDropsTheLowBitOfRedAndBlue) {
  Picture picture{1, 1, {63, 63, 63}};
  round_to(picture, Precision::dac);
  EXPECT_EQ(picture.rgb6, (std::vector<uint8_t>{63, 63, 63}));
  round_to(picture, Precision::rgb565);
  EXPECT_EQ(picture.rgb6, (std::vector<uint8_t>{62, 63, 62}));
}

TEST(HalveWidth, KeepsEveryOtherPixel) {
  const Picture wide{4, 1, {1, 1, 1, 9, 9, 9, 2, 2, 2, 9, 9, 9}};
  const Picture half = halve_width(wide);
  EXPECT_EQ(half.width, 2);
  EXPECT_EQ(half.rgb6, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
}

}  // namespace
}  // namespace dosbox_compare
