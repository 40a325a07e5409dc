#include <gtest/gtest.h>

#include "host/run/picture_geometry.h"

namespace host {
namespace {

struct RectCase {
  int window_width, window_height;
  PictureRect expected;
};

TEST(WindowGeometry, PictureIsTheLargestCentredFourByThreeArea) {
  const RectCase cases[] = {
      {960, 720, {0, 0, 960, 720}},  // the default window: 3 x 320 x 240
      {320, 240, {0, 0, 320, 240}},
      {1920, 1080, {240, 0, 1440, 1080}},  // wide screen: bars left and right
      {1280, 1024, {0, 32, 1280, 960}},    // 5:4 screen: bars above and below
      {1000, 700, {33, 0, 933, 700}},      // 933.33 wide, rounded to the nearest pixel
      {1001, 2000, {0, 624, 1001, 751}},   // 750.75 high, rounded to the nearest pixel
      {1, 1, {0, 0, 1, 1}},
      {0, 720, {0, 0, 0, 0}},
      {960, -1, {0, 0, 0, 0}},
  };
  for (const RectCase& c : cases) {
    const PictureRect r = picture_rect(c.window_width, c.window_height);
    const std::string name = std::to_string(c.window_width) + "x" + std::to_string(c.window_height);
    EXPECT_EQ(r.x, c.expected.x) << name;
    EXPECT_EQ(r.y, c.expected.y) << name;
    EXPECT_EQ(r.width, c.expected.width) << name;
    EXPECT_EQ(r.height, c.expected.height) << name;
  }
}

TEST(WindowGeometry, PictureStaysInsideAndNearFourByThreeForEverySize) {
  for (int w = 1; w <= 800; w += 7) {
    for (int h = 1; h <= 800; h += 11) {
      const PictureRect r = picture_rect(w, h);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.width, w) << w << "x" << h;
      ASSERT_LE(r.y + r.height, h) << w << "x" << h;
      ASSERT_TRUE(r.width == w || r.height == h) << w << "x" << h << ": fills one axis";
      // Within a pixel of the exact 4:3 shape.
      ASSERT_LE(std::abs(r.width * 3 - r.height * 4), 4) << w << "x" << h;
      // Centred: the bars on the two sides differ by at most a pixel.
      ASSERT_LE(std::abs((w - r.width - r.x) - r.x), 1) << w << "x" << h;
      ASSERT_LE(std::abs((h - r.height - r.y) - r.y), 1) << w << "x" << h;
    }
  }
}

struct PrescaleCase {
  int frame_width, frame_height;
  int area_width, area_height;
  int x_factor, y_factor;
};

TEST(WindowGeometry, PrescaleIsTheSmallestWholeFactorThatCoversTheArea) {
  const PrescaleCase cases[] = {
      {320, 400, 960, 720, 3, 2},    // mode 13h in the default window
      {720, 400, 960, 720, 2, 2},    // text mode in the default window
      {320, 400, 1440, 1080, 5, 3},  // mode 13h full screen on 1920 x 1080
      {720, 400, 1440, 1200, 2, 3},  // exact multiples stay exact
      {320, 400, 320, 240, 1, 1},    // smaller than the frame: linear reduction only
      {720, 400, 721, 401, 2, 2},   {320, 400, 0, 0, 1, 1},
  };
  for (const PrescaleCase& c : cases) {
    const Prescale p =
        prescale_for(c.frame_width, c.frame_height, PictureRect{0, 0, c.area_width, c.area_height});
    const std::string name = std::to_string(c.frame_width) + "x" + std::to_string(c.frame_height) +
                             " into " + std::to_string(c.area_width) + "x" +
                             std::to_string(c.area_height);
    EXPECT_EQ(p.x_factor, c.x_factor) << name;
    EXPECT_EQ(p.y_factor, c.y_factor) << name;
  }
}

struct StepsCase {
  int source, factor, target;
};

TEST(WindowGeometry, SharpStepsSampleEveryLineInOrderAndBlendOnlyWhereTwoMeet) {
  const StepsCase cases[] = {
      {400, 2, 720},   // mode 13h scan lines in the default window
      {720, 2, 960},   // text columns in the default window
      {320, 5, 1440},  // mode 13h full screen on 1920 x 1080
      {400, 3, 1080}, {320, 1, 240}, {720, 1, 500}, {7, 2, 13},
  };
  for (const StepsCase& c : cases) {
    const std::string name = std::to_string(c.source) + " x" + std::to_string(c.factor) + " into " +
                             std::to_string(c.target);
    const auto steps = sharp_steps(c.source, c.factor, c.target);
    ASSERT_EQ(steps.size(), static_cast<size_t>(c.target)) << name;
    EXPECT_EQ(steps.front().from, 0) << name;
    EXPECT_EQ(steps.back().weight ? steps.back().to : steps.back().from, c.source - 1) << name;
    int blends = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      const ScaleStep& s = steps[i];
      ASSERT_GE(s.weight, 0) << name;
      ASSERT_LT(s.weight, 256) << name;
      ASSERT_EQ(s.to, s.weight ? s.from + 1 : s.from) << name << " step " << i;
      if (i > 0) {
        ASSERT_GE(s.from, steps[i - 1].from) << name << ": in order";
      }
      // Mirrored about the middle: the picture is not shifted to one side.
      const ScaleStep& m = steps[steps.size() - 1 - i];
      if (s.weight == 0) {
        ASSERT_EQ(m.from + s.from, c.source - 1) << name << " step " << i;
      } else {
        ASSERT_EQ(m.from + s.to, c.source - 1) << name << " step " << i;
        ASSERT_LE(std::abs(m.weight + s.weight - 256), 1) << name << " step " << i;
      }
      if (s.weight) {
        ++blends;
        // A line that covers two output lines or more shows pure between its blends.
        if (c.target >= 2 * c.source && i > 0) {
          ASSERT_EQ(steps[i - 1].weight, 0) << name;
        }
      }
    }
    if (c.target > c.source) {
      EXPECT_LE(blends, c.source - 1) << name;
    }
  }
}

TEST(WindowGeometry, SharpStepsOfAWholeMultipleAreNearestPixels) {
  for (const StepsCase& c :
       {StepsCase{320, 3, 960}, StepsCase{400, 2, 800}, StepsCase{720, 1, 720}}) {
    const auto steps = sharp_steps(c.source, c.factor, c.target);
    ASSERT_EQ(steps.size(), static_cast<size_t>(c.target));
    for (int i = 0; i < c.target; ++i) {
      ASSERT_EQ(steps[i].from, i / c.factor) << c.source << " into " << c.target << " step " << i;
      ASSERT_EQ(steps[i].weight, 0);
    }
  }
  EXPECT_TRUE(sharp_steps(0, 1, 10).empty());
  EXPECT_TRUE(sharp_steps(10, 1, 0).empty());
}

}  // namespace
}  // namespace host
