#include "tools/dosbox/slide_view.h"

#include <gtest/gtest.h>

#include "tools/dosbox/wrapped_split.h"

namespace dosbox_compare {
namespace {

constexpr int kWidth = 8;
const uint8_t kColour0[3] = {0, 0, 0};

// Memory of 200 rows, each row a colour of its own; the rows from `from` to `to` changed, as a
// strip moving through them changes them.
Picture memory(int from = 0, int to = 0) {
  Picture picture{kWidth, 200, {}};
  for (int m = 0; m < 200; ++m)
    for (int x = 0; x < kWidth; ++x) {
      const bool strip = m >= from && m < to;
      picture.rgb6.insert(picture.rgb6.end(),
                          {uint8_t(m % 64), uint8_t(m / 64 + 1), uint8_t(strip ? 50 + x : 7)});
    }
  return picture;
}

// Our 400-line frame at Start Address 7FFFh: colour 0 down to scan line LC, then memory from
// its first row, each row on two lines.
SlideFrame ours(const Picture& shown, int line_compare) {
  SlideFrame frame{{kWidth, 400, {}}, line_compare};
  for (int line = 0; line < 400; ++line)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* pixel =
          line <= line_compare
              ? kColour0
              : shown.rgb6.data() + (size_t((line - line_compare - 1) / 2) * kWidth + x) * 3;
      frame.lines.rgb6.insert(frame.lines.rgb6.end(), pixel, pixel + 3);
    }
  return frame;
}

Picture expected(const Picture& shown, int line_compare, int lines_per_row) {
  const int first_lower = lines_per_row == 1 ? (line_compare + 1) / 2 : line_compare + 1;
  return wrapped_split(lines_per_row == 1 ? shown : double_height(shown), kColour0, first_lower,
                       lines_per_row);
}

TEST(DosboxViews, MemoryFromTheFramesThatShowIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<Picture, int>> frames;  // memory and Line Compare of each
    Picture before;
  };
  const Picture picture = memory();
  const std::vector<Case> cases = {
      // The picture is copied before the slide starts: most of it is uncovered only later.
      {"slide in", {{picture, 398}, {picture, 301}, {picture, 100}, {picture, 0}}, {}},
      // Memory stays as the frame before the slide showed it while the split covers it.
      {"slide out", {{picture, 3}, {picture, 150}, {picture, 380}, {picture, 401}}, picture},
      // After a slide in the Start Address stays 7FFFh with Line Compare 0, the strip moving.
      {"a strip moving under the split",
       {{memory(150, 160), 0}, {memory(160, 170), 0}, {memory(170, 180), 0}},
       {}},
  };
  for (const int lines_per_row : {1, 2}) {
    for (const Case& c : cases) {
      std::vector<SlideFrame> stretch;
      for (const auto& [shown, line_compare] : c.frames)
        stretch.push_back(ours(shown, line_compare));
      const std::vector<Picture> views = dosbox_views(stretch, c.before, lines_per_row);
      ASSERT_EQ(views.size(), c.frames.size()) << c.name;
      for (size_t k = 0; k < views.size(); ++k) {
        const Picture want = expected(c.frames[k].first, c.frames[k].second, lines_per_row);
        EXPECT_EQ(views[k].height, want.height) << c.name << " frame " << k;
        EXPECT_TRUE(views[k].rgb6 == want.rgb6)
            << c.name << ", frame " << k << ", " << lines_per_row << " lines a row";
      }
    }
  }
}

}  // namespace
}  // namespace dosbox_compare
