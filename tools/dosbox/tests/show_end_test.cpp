#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/dosbox/frame_compare.h"
#include "tools/dosbox/frame_match.h"
#include "tools/dosbox/picture.h"

namespace dosbox_compare {
namespace {

using Rows = std::vector<uint64_t>;

// Frames of four rows: a strip in rows 0 and 1 that moves every frame (row 0 also the top of
// the first tile, row 2 the second tile), the picture in row 3. The strip of frame n.
Rows strip_frame(uint64_t n) {
  return {100 + n, 200 + n, 2, 3};
}
// Row 0 of the strip of frame n with the first tile erased, and erased in part (a tear).
uint64_t erased(uint64_t n) {
  return 500 + n;
}
uint64_t erased_in_part(uint64_t n) {
  return 600 + n;
}

DosboxFrames dosbox(const std::vector<Rows>& pictures) {
  DosboxFrames frames;
  for (const Rows& rows : pictures) {
    frames.hashes.push_back(rows_hash(rows, 0));
    frames.settling.push_back(false);
    frames.rows.push_back(rows);
  }
  return frames;
}

OurFrames ours_of(const std::vector<Rows>& pictures, const std::vector<size_t>& compared_from) {
  OurFrames ours;
  for (size_t i = 0; i < pictures.size(); ++i) {
    ours.hashes.push_back(rows_hash(pictures[i], 0));
    ours.numbers.push_back(long(i));
    ours.exempt.push_back(Exemption::none);
    const size_t from = compared_from.empty() ? 0 : compared_from[i];
    ours.compared_from.push_back(from);
    ours.compared_hash.push_back(rows_hash(pictures[i], from));
  }
  return ours;
}

// The long run of ours (the key 30 s later): the strip of frames 0 to 7, a frame torn at row 0
// where torn says. DOSBox showed our frames 0 to 3 and then the frames of its exit effect.
TEST(EndOfShow, TheKeyCameInThePassWhoseStripDosboxShowsLast) {
  struct Case {
    const char* name;
    std::vector<Rows> exit_frames;  // DOSBox's after our frame 3
    bool torn;                      // every frame of our long run compared from row 1
    int at;
  };
  const std::vector<Case> cases = {
      // The erase ran in the frame after the last drawing (an effect that waits for a retrace
      // first, or a CPU that finishes after the beam passed the tile).
      {"the first erase on the strip of the last frame found",
       {{erased(3), 203, 2, 3}, {erased(3), 203, 0, 3}},
       false,
       3},
      // A CPU that draws the strip and erases the first tile within the blank: both in one frame.
      {"the first erase on the next strip",
       {{erased(4), 204, 2, 3}, {erased(4), 204, 0, 3}},
       false,
       4},
      // Row 0 not compared: the erase must reach below it not to be found at our frame 4.
      {"the same, our frames torn above row 1", {{erased(4), 204, 0, 3}}, true, 4},
      {"the next frame unlike either strip", {{erased(4), 999, 2, 3}}, false, 3},
      {"no frame after the show", {}, false, 3},
  };
  for (const Case& c : cases) {
    std::vector<Rows> long_run;
    for (uint64_t n = 0; n < 8; ++n) long_run.push_back(strip_frame(n));
    std::vector<Rows> theirs(long_run.begin(), long_run.begin() + 4);
    theirs.insert(theirs.end(), c.exit_frames.begin(), c.exit_frames.end());
    const OurFrames ours =
        ours_of(long_run, c.torn ? std::vector<size_t>(8, 1) : std::vector<size_t>{});
    const DosboxFrames dosbox_frames = dosbox(theirs);
    const std::vector<int> found = find_frames(ours, dosbox_frames);
    const ShowEnd show = end_of_show(ours, long_run, dosbox_frames, found);
    EXPECT_EQ(show.end, 3u) << c.name;
    EXPECT_EQ(show.at, c.at) << c.name;
    EXPECT_EQ(show.later, c.at == 4) << c.name;
  }
}

// Frames of two rows: a count, and an animation of two pictures.
TEST(EndOfShow, DosboxFramesFarAheadInOursAreAfterTheShow) {
  std::vector<Rows> long_run;
  for (uint64_t n = 0; n < kFarAheadFrames + 10; ++n) long_run.push_back({n, 50 + n % 2});
  const OurFrames ours = ours_of(long_run, {});
  // DOSBox's show goes on as ours does 30 s later, there with the picture of our frame 2 in the
  // animation's row: a frame of ours, not the next step of the frame found last.
  const DosboxFrames theirs = dosbox({long_run[0], long_run[1], long_run[kFarAheadFrames + 6]});
  const ShowEnd show = end_of_show(ours, long_run, theirs, find_frames(ours, theirs));
  EXPECT_EQ(show.end, 1u);
  EXPECT_EQ(show.at, 1);
  EXPECT_FALSE(show.later);
  // No DOSBox frame found: the end is past DOSBox's frames.
  const ShowEnd none = end_of_show(ours, long_run, dosbox({{7777, 7777}}), {kAbsent});
  EXPECT_EQ(none.end, 1u);
  EXPECT_EQ(none.at, kAbsent);
}

// The whole verdict for a tile erase after a wide strip copy. DOSBox took the key in the pass of
// frame 4 and drew strip and first tile in the blank; our second run takes the key in the pass
// that end_of_show names: there the first tile's erase outlasts the blank (its upper part drawn
// before it came: compared from row 1), the next frame erases the second tile.
TEST(EndOfShow, ATileEraseAfterAWideStripCopyMatchesOneForOne) {
  std::vector<Rows> long_run;
  for (uint64_t n = 0; n < 8; ++n) long_run.push_back(strip_frame(n));
  const OurFrames long_ours = ours_of(long_run, {});
  const auto second_run = [&](int key) {
    std::vector<Rows> frames(long_run.begin(), long_run.begin() + key);
    const uint64_t k = uint64_t(key);
    frames.push_back({erased_in_part(k), 200 + k, 2, 3});
    frames.push_back({erased(k), 200 + k, 0, 3});
    std::vector<size_t> from(frames.size(), 0);
    from[size_t(key)] = 1;
    return ours_of(frames, from);
  };
  struct Case {
    const char* name;
    Rows last;  // DOSBox's frame of the second tile's erase
    size_t faults;
  };
  const std::vector<Case> cases = {
      {"the tiles as ours erases them", {erased(4), 204, 0, 3}, 0},
      {"another tile erased", {erased(4), 204, 2, 0}, 2},
  };
  for (const Case& c : cases) {
    std::vector<Rows> theirs(long_run.begin(), long_run.begin() + 4);
    theirs.push_back({erased(4), 204, 2, 3});
    theirs.push_back(c.last);
    const DosboxFrames dosbox_frames = dosbox(theirs);
    const ShowEnd show =
        end_of_show(long_ours, long_run, dosbox_frames, find_frames(long_ours, dosbox_frames));
    ASSERT_EQ(show.at, 4) << c.name;
    const FrameReport report = compare_frames(second_run(show.at), dosbox_frames, true);
    EXPECT_EQ(report.faults.size(), c.faults) << c.name;
  }
  // With the key a pass earlier, as the frame found last alone would put it, nothing after the
  // strip of frame 3 matches.
  const DosboxFrames theirs = dosbox({long_run[0],
                                      long_run[1],
                                      long_run[2],
                                      long_run[3],
                                      {erased(4), 204, 2, 3},
                                      {erased(4), 204, 0, 3}});
  EXPECT_FALSE(compare_frames(second_run(3), theirs, true).faults.empty());
}

}  // namespace
}  // namespace dosbox_compare
