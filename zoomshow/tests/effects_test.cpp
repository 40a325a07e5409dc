// The visual effects run on the emulated PC: what they leave on the screen and in the DAC, and
// how many wait_retrace calls each makes, counted from the status reads that saw the retrace.
#include <gtest/gtest.h>

#include <vector>

#include "machine/bios.h"
#include "zoomshow/animation.h"
#include "zoomshow/fade.h"
#include "zoomshow/rise.h"
#include "zoomshow/stamps.h"
#include "zoomshow/tests/zoom_pc.h"
#include "zoomshow/zoom.h"

namespace zoomshow {
namespace {

using testing::read_screen;
using testing::screen_pattern;
using testing::ZoomPc;

// Each effect runs inside the emulated PC, then the test compares what it left there with values
// worked out separately from the image's own data. The screen tests start from a known pattern, so
// a pixel written outside an effect's area shows up as a difference. The functions handed to run()
// capture nothing, so screen copies, the current case and return values come back through globals
// and statics. The counts of retrace reads are exact: one wait more or less in an effect fails its
// test.
std::vector<uint8_t> g_screen_before;
std::vector<uint8_t> g_screen_between;
std::vector<uint8_t> g_screen_after;

// Runs in the emulated program, ahead of the effect. The mode is set before the fill because a
// BIOS mode set normally clears the display memory, which would wipe the pattern.
void start_in_mode13h_over_a_pattern() {
  machine::set_video_mode(machine::kMode13h);
  testing::fill_screen_with_pattern();
  g_screen_before = read_screen();
}

// Consecutive retrace reads from first on, each in a retrace of its own.
void expect_distinct_frames(const testing::Recorder& r, size_t first, size_t count,
                            const char* what) {
  // An ASSERT in a helper returns from the helper only, so the calling test goes on; here it keeps
  // the loop from indexing past the list.
  ASSERT_LE(first + count, r.retrace_reads.size());
  // The first read has no predecessor in the range, so 19 reads give 18 comparisons.
  for (size_t k = first + 1; k < first + count; ++k) {
    EXPECT_GT(r.retrace_reads[k].frames_before, r.retrace_reads[k - 1].frames_before)
        << what << " " << k - first << " shares a displayed frame with the one before";
  }
}

TEST(ZoomIn, DrawsNineteenFramesIntoItsRectangleOnly) {
  struct Case {
    const char* name;
    uint16_t width, height, offset;
    bool second;
  };
  // An offset is row * 320 + column: 965 is row 3, column 5, and 1836 is row 5, column 236.
  const Case cases[] = {{"first", kFirstZoomWidth, kFirstZoomHeight, 965, false},
                        {"second", kSecondZoomWidth, kSecondZoomHeight, 1836, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomPc pc;
    // A static can be reached from the captureless lambda; it is pointed at the new case on each
    // pass, before run().
    static const Case* current;
    current = &c;
    pc.run([] {
      start_in_mode13h_over_a_pattern();
      const uint8_t* picture =
          current->second ? image().second_zoom_picture : image().first_zoom_picture;
      zoom_in(picture, current->width, current->height, current->offset);
      g_screen_after = read_screen();
    });
    ASSERT_EQ(pc.recorder.retrace_reads.size(), 19u);
    expect_distinct_frames(pc.recorder, 0, 19, "zoom frame");

    const uint8_t* picture =
        c.second ? pc.image().second_zoom_picture : pc.image().first_zoom_picture;
    for (uint16_t at = 0; at < 64000; ++at) {
      // Signed coordinates relative to the rectangle, so a pixel to the left or above goes
      // negative. With offset 965, screen offset 964 gives x = 4 - 5 = -1 and must still hold the
      // pattern.
      const int x = at % 320 - c.offset % 320;
      const int y = at / 320 - c.offset / 320;
      if (x >= 0 && x < c.width && y >= 0 && y < c.height) {
        ASSERT_EQ(g_screen_after[at], picture[y * c.width + x])
            << "picture pixel " << x << "," << y;
      } else {
        ASSERT_EQ(g_screen_after[at], screen_pattern(at)) << "outside the rectangle at " << at;
      }
    }
    if (c.second) {
      // Only the bytes from 11573 to the end of the buffer are compared, and only after the second
      // zoom.
      for (size_t i = 11573; i < kZoomBufferBytes; ++i) {
        ASSERT_EQ(pc.image().ZoomBuffer[i], 0) << "the whole buffer is cleared, byte " << i;
      }
    }
  }
}

TEST(DrawStamps, FiveStampsOneRetraceEachZerosTransparent) {
  ZoomPc pc;
  pc.run([] {
    start_in_mode13h_over_a_pattern();
    draw_stamps();
    g_screen_after = read_screen();
  });
  ASSERT_EQ(pc.recorder.retrace_reads.size(), 5u);
  expect_distinct_frames(pc.recorder, 0, 5, "stamp");

  // The places come from the content the program was built with; a stamp drawn later covers
  // an earlier one where they meet, and its zero pixels leave what is below.
  const Stamp& stamp = pc.image().stamp;
  // Starting from the bare pattern makes the final comparison cover both the zero pixels and
  // everything around the stamps.
  std::vector<uint8_t> expected(64000);
  for (uint16_t at = 0; at < 64000; ++at) expected[at] = screen_pattern(at);
  for (uint16_t place : stamp.offsets) {
    // The sum is one past the stamp's last pixel, so 64000 itself is still allowed. The check also
    // keeps the writes into expected within bounds.
    ASSERT_LE(place + (kStampHeight - 1) * 320 + kStampWidth, 64000) << "stamp at " << place;
    for (uint16_t y = 0; y < kStampHeight; ++y) {
      for (uint16_t x = 0; x < kStampWidth; ++x) {
        const uint8_t pixel = stamp.pixels[y * kStampWidth + x];
        if (pixel != 0) expected[place + y * 320 + x] = pixel;
      }
    }
  }
  for (uint16_t at = 0; at < 64000; ++at) {
    ASSERT_EQ(g_screen_after[at], expected[at]) << "at " << at % 320 << "," << at / 320;
  }
}

TEST(RaisePicture, FirstAndLastStep) {
  ZoomPc pc;
  pc.run([] {
    start_in_mode13h_over_a_pattern();
    // The strip has to be saved before the first step, while the screen still holds the pattern:
    // the last step's check expects those pixels behind the picture's zeros.
    save_strip();
    rise_step(1);
    g_screen_between = read_screen();
    // Each step waits for one retrace, so step 1 and these 148 make the 149 reads checked below.
    for (uint16_t k = 2; k <= 149; ++k) rise_step(k);
    g_screen_after = read_screen();
  });
  ASSERT_EQ(pc.recorder.retrace_reads.size(), 149u);
  expect_distinct_frames(pc.recorder, 0, 149, "rise step");

  const uint8_t* picture = pc.image().rising_picture;
  // The region's top-left corner is row 50, column 59, or offset 16059; region row 149 is screen
  // row 199.
  auto region_pixel = [](uint16_t row, uint16_t column) { return (50 + row) * 320 + 59 + column; };
  // Step 1: only screen row 199 changes, to the picture's row 0 over colour 0.
  for (uint16_t at = 0; at < 64000; ++at) {
    const int row = at / 320;
    const int column = at % 320 - 59;
    if (row == 199 && column >= 0 && column < kRiseWidth) {
      const uint8_t p = picture[column];
      ASSERT_EQ(g_screen_between[at], p != 0 ? p : 0) << "row 199, column " << column;
    } else {
      ASSERT_EQ(g_screen_between[at], g_screen_before[at]) << "step 1 touched " << at;
    }
  }
  // Step 149: rows 51..199 show picture rows 0..148 over the saved strip (rows 51..62) or 0.
  size_t over_strip = 0;
  for (uint16_t r = 0; r < kRiseHeight; ++r) {
    for (uint16_t c = 0; c < kRiseWidth; ++c) {
      const uint16_t at = region_pixel(r, c);
      // Region row 0 is never drawn, and it has no picture row either: r - 1 would index before
      // the picture.
      if (r == 0) {
        ASSERT_EQ(g_screen_after[at], g_screen_before[at]) << "row 50 keeps its pixels";
        continue;
      }
      const uint8_t p = picture[(r - 1) * kRiseWidth + c];
      // Region rows 1 to 12 are screen rows 51 to 62, where a zero pixel shows the saved strip.
      // From row 13 down it shows colour 0, not the old pattern.
      const uint8_t background = r < 13 ? g_screen_before[at] : 0;
      // Adds 1 for each transparent pixel over the strip, so the test cannot pass without having
      // exercised the restored background.
      over_strip += r < 13 && p == 0;
      ASSERT_EQ(g_screen_after[at], p != 0 ? p : background) << "region " << r << "," << c;
    }
  }
  EXPECT_GT(over_strip, 0u) << "the picture is transparent somewhere over the strip";
  for (uint16_t at = 0; at < 64000; ++at) {
    const int column = at % 320 - 59;
    if (at / 320 < 50 || column < 0 || column >= kRiseWidth) {
      ASSERT_EQ(g_screen_after[at], g_screen_before[at]) << "outside the region at " << at;
    }
  }
}

TEST(AnimateFrames, WaitsAndFrameThreeLeftOnScreen) {
  struct Case {
    const char* name;
    uint8_t sound_enabled;
    size_t retrace_reads;
  };
  // With sound and the playback already over, the final wait ends at its first read.
  const Case cases[] = {{"silent", 0, 1 + 18 * 100 + 3000}, {"sound, playback over", 1, 1801}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomPc pc;
    pc.image().sound_enabled = c.sound_enabled;
    pc.run([] {
      start_in_mode13h_over_a_pattern();
      animate_frames();
      g_screen_after = read_screen();
    });
    // Both cases share 1 + 18 * 100 = 1801 waits; the silent one adds 3000 and reaches 4801.
    EXPECT_EQ(pc.recorder.retrace_reads.size(), c.retrace_reads);
    const uint8_t* frame3 = pc.image().animation_frames[2];
    for (uint16_t at = 0; at < 64000; ++at) {
      // The frame's corner is at column 45, row 132. There is no lower limit on y: the frame must
      // fill its columns down to row 199, which is y = 67.
      const int x = at % 320 - 45;
      const int y = at / 320 - 132;
      if (x >= 0 && x < kFrameWidth && y >= 0) {
        ASSERT_EQ(g_screen_after[at], frame3[y * kFrameWidth + x])
            << "frame 3 at " << x << "," << y;
      } else {
        ASSERT_EQ(g_screen_after[at], screen_pattern(at)) << "outside the frame at " << at;
      }
    }
  }
}

// Each of the 36 runs of 50 waits ends in a later retrace than the run before: every frame
// copied between them is displayed.
TEST(AnimateFrames, EachFrameOfTheCycleReachesTheDisplay) {
  ZoomPc pc;
  pc.run([] {
    machine::set_video_mode(machine::kMode13h);
    animate_frames();
  });
  const auto& reads = pc.recorder.retrace_reads;
  ASSERT_EQ(reads.size(), 4801u);
  // Read 0 comes before the runs, so run n covers reads n * 50 + 1 to n * 50 + 50. For run 1 this
  // compares read 100 with read 50, the last one of run 0.
  for (size_t run = 1; run < 36; ++run) {
    EXPECT_GT(reads[run * 50 + 50].frames_before, reads[run * 50].frames_before) << "run " << run;
  }
}

TEST(FadeStep, DarkensByOneLevelUploadsAndEndsOnTheSixtyFourthStep) {
  ZoomPc pc;
  // Gives the palette every level from 0 to 63, the full range of a 6-bit DAC component, so bytes
  // reach 0 at different steps.
  for (int i = 0; i < 768; ++i) pc.image().palette[i] = static_cast<uint8_t>(i % 64);
  static std::vector<bool> results;
  results.clear();
  pc.run([] {
    for (int i = 0; i < 64; ++i) results.push_back(fade_step());
  });
  ASSERT_EQ(results.size(), 64u);
  // The highest level, 63, is already 0 after step 63, yet that call must still return false; only
  // the 64th reports the end.
  for (int i = 0; i < 63; ++i) EXPECT_FALSE(results[i]) << "step " << i + 1;
  EXPECT_TRUE(results[63]);
  EXPECT_EQ(pc.image().fade_counter, 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.image().palette[i], 0) << "byte " << i;

  EXPECT_EQ(pc.recorder.retrace_reads.size(), 64u) << "one wait_retrace per upload";
  const std::vector<uint8_t> index = pc.recorder.writes_to(0x3C8);
  // Each upload sets the DAC index to 0 once; the DAC then advances by itself through the 768
  // bytes, three per colour.
  ASSERT_EQ(index, std::vector<uint8_t>(64, 0));
  const std::vector<uint8_t> dac = pc.recorder.writes_to(0x3C9);
  ASSERT_EQ(dac.size(), 64u * 768);
  for (int step = 1; step <= 64; ++step) {
    for (int i = 0; i < 768; ++i) {
      // Levels stop at 0 and do not wrap: a byte that starts at 10 is 7 after step 3 and 0 from
      // step 10 on.
      const int expected = i % 64 > step ? i % 64 - step : 0;
      ASSERT_EQ(dac[(step - 1) * 768 + i], expected) << "step " << step << ", byte " << i;
    }
  }
}

}  // namespace
}  // namespace zoomshow
