// Colour cycles: rotation with delays, overlapping ranges, the stack of drops, palette copies,
// what reaches the DAC and when, and the table's bounds.
#include <gtest/gtest.h>

#include <vector>

#include "scrollshow/colour_cycles.h"
#include "scrollshow/scroll_text.h"
#include "scrollshow/show_image.h"
#include "scrollshow/tests/show_pc.h"

namespace scrollshow_test {
namespace {

using scrollshow::ShowImage;

// Scripts are given here as raw bytes, so these values must equal the ScriptOp codes.
constexpr uint8_t kRestart = 0xE7;
constexpr uint8_t kCycleAdd = 0xFA;
constexpr uint8_t kDropRestore = 0xFB;
constexpr uint8_t kDrop = 0xFC;
constexpr uint8_t kCopy = 0xFD;

// A show whose working palette is the picture's, as the show sequence leaves it, and whose
// script is read at speed 0, one fetch a frame.
std::unique_ptr<ShowImage> cycling_show(const std::vector<uint8_t>& script) {
  auto image = basic_show();
  for (int i = 0; i < 768; ++i) image->working_palette[i] = image->picture.palette[i];
  set_script(*image, script);
  // At speed 0 advance_strip fetches on every call whatever the column count, so each 'A' in a
  // script stands for one frame, and the commands before it run in that same frame.
  image->speed = 0;
  return image;
}

// The colour that the working palette holds at colour n, as the number of the picture colour.
int picture_colour_at(const ShowImage& image, int n) {
  // The lowest match wins, so the answer is clear only while the picture's 256 colours all differ;
  // -1 means that the three bytes match no picture colour.
  for (int p = 0; p < 256; ++p) {
    if (image.working_palette[3 * n] == image.picture.palette[3 * p] &&
        image.working_palette[3 * n + 1] == image.picture.palette[3 * p + 1] &&
        image.working_palette[3 * n + 2] == image.picture.palette[3 * p + 2]) {
      return p;
    }
  }
  return -1;
}

// The script and rotation steps in the order of the show's loop, without present_frame: there is
// no retrace wait, and the cycles are not uploaded. DAC writes seen after a frame therefore come
// from script commands.
void frame() {
  scrollshow::advance_strip();
  scrollshow::step_cycles();
}

// With a delay of 2, frame 1 finds the countdown at 0, rotates and sets it to 2. Frames 2 and 3
// count it down to 1 and 0, and frame 4 rotates again.
TEST(ColourCycles, ARangeRotatesInTheFrameItIsAddedAndThenEveryDelayPlusOneFrames) {
  const struct {
    uint8_t delay;
    std::vector<int> rotation_frames;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {2, {1, 4, 7, 10}},
      {4, {1, 6}},
  };
  for (const auto& c : cases) {
    // The letters outlast the ten frames. Reaching kRestart would run kCycleAdd again and put a
    // second row on the same range, which would spoil the count.
    ShowPc pc(*cycling_show({kCycleAdd, 32, 36, c.delay, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A',
                             'A', 'A', 'A', 'A', kRestart}));
    std::vector<int> rotations;
    int first = 32;
    for (int f = 1; f <= 10; ++f) {
      pc.run(frame);
      const int now = picture_colour_at(pc.image(), 32);
      // A rotation shows as a change at colour 32, since the next of the four colours moves into
      // it.
      if (now != first) rotations.push_back(f);
      first = now;
    }
    EXPECT_EQ(rotations, c.rotation_frames) << "delay " << int{c.delay};
  }
}

TEST(ColourCycles, ARotationMovesTheRangeTowardsItsStartAndNothingElse) {
  ShowPc pc(*cycling_show({kCycleAdd, 32, 36, 0, 'A', kRestart}));
  pc.run(frame);
  const int expected[] = {33, 34, 35, 32};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(picture_colour_at(pc.image(), 32 + i), expected[i]) << i;
  for (int n = 0; n < 256; ++n) {
    // The end operand is exclusive: colour 36 must keep its own value.
    if (n < 32 || n >= 36) {
      ASSERT_EQ(picture_colour_at(pc.image(), n), n) << n;
    }
  }
}

TEST(ColourCycles, OverlappingRangesRotateInRowOrder) {
  // Row 0 rotates 10..13, then row 1 rotates 12..15 on what row 0 left.
  ShowPc pc(*cycling_show({kCycleAdd, 10, 14, 0, kCycleAdd, 12, 16, 0, 'A', kRestart}));
  pc.run(frame);
  // Row 0 leaves 11, 12, 13, 10 at colours 10 to 13. Row 1 then finds 13, 10, 14, 15 at colours 12
  // to 15 and turns them into 10, 14, 15, 13.
  const int expected[] = {11, 12, 10, 14, 15, 13};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(picture_colour_at(pc.image(), 10 + i), expected[i]) << i;
}

TEST(ColourCycles, AOneColourRangeStaysButIsSentEveryFrame) {
  ShowPc pc(*cycling_show({kCycleAdd, 40, 41, 0, 'A', kRestart}));
  pc.run(frame);
  // The range is bytes 120 to 122: the rotation's loop moves nothing, and the saved colour goes
  // back where it came from.
  EXPECT_EQ(picture_colour_at(pc.image(), 40), 40);
  pc.clear_trace();
  pc.run(scrollshow::upload_cycles);
  const auto writes = pc.dac_port_writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].index, 40);
  EXPECT_EQ(writes[0].bytes, std::vector<uint8_t>(&pc.image().picture.palette[120],
                                                  &pc.image().picture.palette[123]));
}

TEST(ColourCycles, UploadSendsEveryRowInUseEvenWhileItWaits) {
  ShowPc pc(*cycling_show({kCycleAdd, 20, 24, 5, kCycleAdd, 50, 52, 0, 'A', 'A', kRestart}));
  pc.run(frame);
  // Row 0 rotated in the first frame and set its countdown to 5; this frame only lowers it to 4.
  pc.run(frame);  // row 0 waits out its delay in this frame
  pc.clear_trace();
  pc.run(scrollshow::upload_cycles);
  const auto writes = pc.dac_port_writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].index, 20);
  EXPECT_EQ(writes[0].bytes.size(), 12u);
  EXPECT_EQ(writes[1].index, 50);
  EXPECT_EQ(writes[1].bytes.size(), 6u);
  // The bytes come from the working palette, where colour 20 starts at byte 60.
  EXPECT_EQ(writes[0].bytes[0], pc.image().working_palette[60]);
}

TEST(ColourCycles, AnEmptyTableStepsAndSendsNothing) {
  ShowPc pc(*cycling_show({'A', kRestart}));
  pc.clear_trace();
  // With last_cycle at -1 both loops end before their first row.
  pc.run([] {
    scrollshow::step_cycles();
    scrollshow::upload_cycles();
  });
  EXPECT_TRUE(pc.dac_port_writes().empty());
  for (int n = 0; n < 256; ++n) ASSERT_EQ(picture_colour_at(pc.image(), n), n);
}

TEST(ColourCycles, DropsTakeTheRowAddedLastAndRestoreGivesItsColoursBackAtOnce) {
  ShowPc pc(*cycling_show({kCycleAdd, 32, 36, 0, kCycleAdd, 64, 68, 0, 'A', 'A', kDropRestore, 'A',
                           kDropRestore, 'A', kRestart}));
  pc.run(frame);
  pc.run(frame);
  pc.clear_trace();
  // Only the script step runs here, so the restored colours can be checked before another
  // rotation. The fetch runs kDropRestore and stops at the 'A' after it; the second drop waits for
  // the next call.
  pc.run(scrollshow::advance_strip);  // B's colours come back, A goes on cycling
  auto writes = pc.dac_port_writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].index, 64);
  // Colours 64 to 67 are bytes 192 to 203 of the picture's palette.
  EXPECT_EQ(writes[0].bytes, std::vector<uint8_t>(&pc.image().picture.palette[192],
                                                  &pc.image().picture.palette[204]));
  EXPECT_EQ(pc.image().last_cycle, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(picture_colour_at(pc.image(), 64 + i), 64 + i);
  // Two frames have rotated this range, so colour 32 shows 34; dropping the other row must not
  // disturb it.
  EXPECT_EQ(picture_colour_at(pc.image(), 32), 34);
  pc.run(scrollshow::step_cycles);
  EXPECT_EQ(picture_colour_at(pc.image(), 32), 35);
  pc.clear_trace();
  pc.run(scrollshow::advance_strip);  // then A's
  writes = pc.dac_port_writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].index, 32);
  EXPECT_EQ(pc.image().last_cycle, -1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(picture_colour_at(pc.image(), 32 + i), 32 + i);
}

TEST(ColourCycles, DropLeavesTheRangeAsLastRotated) {
  ShowPc pc(*cycling_show({kCycleAdd, 32, 36, 0, 'A', kDrop, 'A', kRestart}));
  pc.run(frame);
  pc.clear_trace();
  // The drop runs before this frame's rotation, so the range has moved just once and colour 32
  // keeps 33. A plain drop lowers last_cycle and sends nothing.
  pc.run(frame);
  EXPECT_TRUE(pc.dac_port_writes().empty());
  EXPECT_EQ(pc.image().last_cycle, -1);
  EXPECT_EQ(picture_colour_at(pc.image(), 32), 33);
}

TEST(ColourCycles, CopyShowsThePictureColoursElsewhereAtOnce) {
  ShowPc pc(*cycling_show({kCopy, 100, 104, 10, 'A', kRestart}));
  pc.clear_trace();
  pc.run(scrollshow::advance_strip);
  const auto writes = pc.dac_port_writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].index, 10);
  EXPECT_EQ(writes[0].bytes.size(), 12u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(picture_colour_at(pc.image(), 10 + i), 100 + i);
  // The four colours land on 10 to 13; 14 is the first one past them.
  EXPECT_EQ(picture_colour_at(pc.image(), 14), 14);
}

// In the last case 16 colours from 250 would end at 266, so 6 are copied, to colours 250 to 255.
TEST(ColourCycles, OutOfBoundsCommandsTouchNothingOutsideTheirAreas) {
  const struct {
    const char* name;
    std::vector<uint8_t> script;
    int16_t last_cycle;
    std::vector<int> changed;  // colours of the working palette that differ from the picture
  } cases[] = {
      {"drop on an empty table", {kDrop, kDropRestore, 'A', kRestart}, -1, {}},
      {"range that does not end above its start",
       {kCycleAdd, 40, 40, 0, kCycleAdd, 41, 30, 0, 'A', kRestart},
       -1,
       {}},
      {"copy of an empty range", {kCopy, 50, 50, 0, kCopy, 60, 40, 0, 'A', kRestart}, -1, {}},
      {"copy past colour 255 is cut there",
       {kCopy, 0, 16, 250, 'A', kRestart},
       -1,
       {250, 251, 252, 253, 254, 255}},
  };
  for (const auto& c : cases) {
    auto show = cycling_show(c.script);
    // A mark in each row: add_cycle sets the countdown to 0, so a mark still in row 0 shows that
    // no cycle was written there.
    for (auto& row : show->cycle_table) row.countdown = 0xA5A5;
    ShowPc pc(*show);
    pc.run(frame);
    EXPECT_EQ(pc.image().last_cycle, c.last_cycle) << c.name;
    std::vector<int> changed;
    for (int n = 0; n < 256; ++n) {
      if (picture_colour_at(pc.image(), n) != n) changed.push_back(n);
    }
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(pc.image().cycle_table[0].countdown, 0xA5A5) << c.name;
  }
}

TEST(ColourCycles, ATwentyFirstRowIsNotAdded) {
  std::vector<uint8_t> script;
  // The ranges start at 0, 10 and so on up to 200, two colours wide and apart from each other, so
  // each row's effect can be seen alone. The largest operand, 202, still fits a byte.
  for (int i = 0; i < 21; ++i) {
    script.insert(script.end(),
                  {kCycleAdd, static_cast<uint8_t>(10 * i), static_cast<uint8_t>(10 * i + 2), 0});
  }
  script.insert(script.end(), {'A', kRestart});
  auto show = cycling_show(script);
  ShowPc pc(*show);
  // One fetch runs all 21 commands before it meets the 'A'.
  pc.run(frame);
  // Rows count from 0, so 19 means that all 20 are in use.
  EXPECT_EQ(pc.image().last_cycle, 19);
  EXPECT_EQ(picture_colour_at(pc.image(), 190), 191);  // the 20th row rotates
  EXPECT_EQ(picture_colour_at(pc.image(), 200), 200);  // the 21st does not exist
}

}  // namespace
}  // namespace scrollshow_test
