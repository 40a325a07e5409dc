/*
 * Checks SharpScaler's output pixel by pixel on seeded random frames, so a failure repeats from
 * run to run. One helper makes a frame, optionally with its scan lines in equal pairs, and another
 * draws it whole through a fresh scaler to give the reference picture. The tests cover exact
 * enlargement, blending at fractional scales, partial redraws compared with that reference, and
 * the answer configure gives when its sizes repeat. A scaler has to be configured before it draws,
 * and the partial redraw reuses the one that drew the full picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/window/scaler.h"

namespace host {
namespace {

// Its top byte is set, while frame pixels are masked to 24 bits, so a drawn pixel cannot be
// mistaken for one left alone.
constexpr uint32_t kUntouched = 0xDEADBEEF;

std::vector<uint32_t> random_frame(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  for (uint32_t& pixel : rgb) pixel = random() & 0xFFFFFF;
  return rgb;
}

// As mode 13h shows it: each pixel row twice, as two equal scan lines.
std::vector<uint32_t> doubled_frame(int width, int height, unsigned seed) {
  auto rgb = random_frame(width, height, seed);
  // Odd lines copy the line above: 1 from 0, 3 from 2. With an odd height the last line would stay
  // single.
  for (int y = 1; y < height; y += 2) {
    std::copy_n(&rgb[(y - 1) * width], width, &rgb[y * width]);
  }
  return rgb;
}

// The null change list asks for every line to be drawn, and the pitch equals the area width, so
// the result has no padding between rows.
std::vector<uint32_t> scale_all(const std::vector<uint32_t>& frame, int width, int height,
                                int area_width, int area_height) {
  SharpScaler scaler;
  scaler.configure(width, height, area_width, area_height);
  std::vector<uint32_t> out(static_cast<size_t>(area_width) * area_height, kUntouched);
  scaler.draw(frame.data(), nullptr, out.data(), area_width);
  return out;
}

TEST(WindowScaler, WholeMultiplesRepeatEveryPixelExactly) {
  struct Case {
    int width, height, area_width, area_height;
  };
  for (const Case& c : {Case{320, 400, 960, 1200}, Case{720, 400, 1440, 800},
                        Case{320, 400, 320, 400}, Case{3, 2, 12, 10}}) {
    const auto frame = random_frame(c.width, c.height, 7);
    const auto out = scale_all(frame, c.width, c.height, c.area_width, c.area_height);
    // Exact only because every case divides evenly: 3x2 into 12x10 gives 4 across and 5 down, so
    // output pixel (7, 9) must equal frame pixel (1, 1).
    const int across = c.area_width / c.width;
    const int down = c.area_height / c.height;
    for (int y = 0; y < c.area_height; ++y) {
      for (int x = 0; x < c.area_width; ++x) {
        ASSERT_EQ(out[y * c.area_width + x], frame[(y / down) * c.width + x / across])
            << c.width << "x" << c.height << " into " << c.area_width << "x" << c.area_height
            << " at " << x << "," << y;
      }
    }
  }
}

TEST(WindowScaler, RowsBetweenWholeMultiplesAreFrameRowsOrOneBlendOfNeighbours) {
  // Mode 13h in the default window: 400 scan lines into 720 rows, 320 pixels into 960; scan
  // lines all different, or in equal pairs as mode 13h has them.
  for (const bool doubled : {false, true}) {
    const auto frame = doubled ? doubled_frame(320, 400, 5) : random_frame(320, 400, 11);
    const int line_step = doubled ? 2 : 1;
    const auto out = scale_all(frame, 320, 400, 960, 720);
    int blended_rows = 0;
    int last_line = 0;
    for (int y = 0; y < 720; ++y) {
      const uint32_t* row = &out[y * 960];
      int line = -1;
      // The search starts at the last line matched, not at 0, so a row that jumps back to an
      // earlier line counts as a blend and must then pass the range check. In the doubled case a
      // step of 2 tries one line of each equal pair.
      for (int candidate = last_line; candidate < 400 && line < 0; candidate += line_step) {
        bool same = true;
        for (int x = 0; x < 960 && same; ++x) same = row[x] == frame[candidate * 320 + x / 3];
        if (same) line = candidate;
      }
      if (line >= 0) {
        last_line = line;
        continue;
      }
      // A blend lies between the neighbours, channel by channel.
      ++blended_rows;
      for (int x = 0; x < 960; ++x) {
        for (int shift : {0, 8, 16}) {
          const int a = (frame[last_line * 320 + x / 3] >> shift) & 0xFF;
          const int b = (frame[(last_line + line_step) * 320 + x / 3] >> shift) & 0xFF;
          const int mixed = (row[x] >> shift) & 0xFF;
          ASSERT_GE(mixed, std::min(a, b)) << "row " << y << (doubled ? " (doubled)" : "");
          ASSERT_LE(mixed, std::max(a, b)) << "row " << y << (doubled ? " (doubled)" : "");
        }
      }
    }
    EXPECT_EQ(last_line, 400 - line_step) << "the rows reach the last scan line in order";
    // 800 enlarged rows into 720: a blend at most where one scan line meets a different one.
    EXPECT_GT(blended_rows, 0);
    // 400 different lines meet at 399 places; 200 equal pairs meet at 199.
    EXPECT_LE(blended_rows, 400 / line_step - 1);
  }
}

TEST(WindowScaler, ChangedLinesRedrawOnlyTheRowsTheyReach) {
  struct Case {
    int width, height, area_width, area_height;
    bool doubled;
  };
  // The vertical scales are 1.8, 2.7 and, for the last case, 375 / 400 = 0.9375, which shrinks the
  // picture.
  for (const Case& c : {Case{320, 400, 960, 720, true}, Case{320, 400, 960, 720, false},
                        Case{720, 400, 960, 720, false}, Case{320, 400, 1440, 1080, true},
                        Case{720, 400, 500, 375, false}}) {
    const std::string name = std::to_string(c.width) + " into " + std::to_string(c.area_width) +
                             (c.doubled ? ", scan lines in pairs" : "");
    auto frame =
        c.doubled ? doubled_frame(c.width, c.height, 3) : random_frame(c.width, c.height, 3);
    SharpScaler scaler;
    scaler.configure(c.width, c.height, c.area_width, c.area_height);
    // Rows two pixels apart in memory: the pitch of a wider window.
    const int pitch = c.area_width + 2;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * c.area_height, kUntouched);
    scaler.draw(frame.data(), nullptr, out.data(), pitch);

    // Lines 57 and 58 end two pairs of equal scan lines.
    std::vector<uint8_t> changed(c.height, 0);
    for (int line : {0, 57, 58, c.height - 1}) {
      changed[line] = 1;
      // Flipping the top bit of each channel moves it by 128, so every pixel of a marked line
      // changes. In a doubled frame this also breaks the pairs: 57 no longer equals 56, nor 58
      // equals 59.
      for (int x = 0; x < c.width; ++x) frame[line * c.width + x] ^= 0x808080;
    }
    // A fresh buffer shows exactly which pixels the partial draw writes; the earlier full draw
    // stays in out for the check of skipped rows.
    std::vector<uint32_t> marked(out.size(), kUntouched);
    const auto rows = scaler.draw(frame.data(), changed.data(), marked.data(), pitch);
    ASSERT_FALSE(rows.empty()) << name;
    EXPECT_EQ(rows.front().first, 0) << name;
    EXPECT_EQ(rows.back().end, c.area_height) << name;
    int written = 0;
    for (const auto& run : rows) written += run.end - run.first;
    // For 720 rows the limit is 90, so a scaler that redraws everything fails here even though its
    // pixels would be right.
    EXPECT_LT(written, c.area_height / 8) << name << ": only the rows of four lines";

    const auto expected = scale_all(frame, c.width, c.height, c.area_width, c.area_height);
    // Walks the runs alongside y, which relies on them being in ascending order; first is inside a
    // run and end is just past it.
    size_t next_run = 0;
    for (int y = 0; y < c.area_height; ++y) {
      while (next_run < rows.size() && rows[next_run].end <= y) ++next_run;
      const bool reported = next_run < rows.size() && rows[next_run].first <= y;
      for (int x = 0; x < pitch; ++x) {
        const uint32_t pixel = marked[y * pitch + x];
        // The two padding pixels must stay untouched even in a reported row, as they lie outside
        // the area.
        if (!reported || x >= c.area_width) {
          ASSERT_EQ(pixel, kUntouched) << name << ": " << x << "," << y << " was written";
        } else {
          ASSERT_EQ(pixel, expected[y * c.area_width + x]) << name << ": " << x << "," << y;
        }
      }
      // A row left alone holds the same as a full draw of the new frame.
      if (!reported) {
        for (int x = 0; x < c.area_width; ++x) {
          ASSERT_EQ(out[y * pitch + x], expected[y * c.area_width + x]) << name << " row " << y;
        }
      }
    }
  }
}

// Each call is compared with the one before it, and a change of the frame width alone, or of one
// pixel in the area width, is enough to return true.
TEST(WindowScaler, ConfiguringTheSameScalingAgainIsNoChange) {
  SharpScaler scaler;
  EXPECT_TRUE(scaler.configure(320, 400, 960, 720));
  EXPECT_FALSE(scaler.configure(320, 400, 960, 720));
  EXPECT_TRUE(scaler.configure(720, 400, 960, 720));
  EXPECT_TRUE(scaler.configure(720, 400, 961, 720));
}

}  // namespace
}  // namespace host
