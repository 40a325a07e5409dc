#include "tools/dosbox/frame_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/dosbox/frame_match.h"
#include "tools/dosbox/picture.h"

namespace dosbox_compare {
namespace {

// found has one entry per frame of theirs, each an index into ours or kAbsent.
struct FollowCase {
  const char* name;
  std::vector<uint64_t> ours, theirs;
  std::vector<int> found;
};

// The hold found again shows both passes: 1 2 1 3 first lands on 0, 1, 2 and 4 of ours, then the
// jump to 4 moves the third frame from 2 to 3. The second stays, as frame 2 of ours shows another
// picture.
TEST(Follow, FindsEachFrameOfTheirsFromTheLastFoundOn) {
  const std::vector<FollowCase> cases = {
      {"one for one, started later", {1, 2, 3, 4}, {2, 3, 4}, {1, 2, 3}},
      {"a picture held longer by DOSBox", {1, 2, 3}, {1, 1, 2, 3}, {0, 0, 1, 2}},
      {"a picture held longer by ours, DOSBox joining at its end", {1, 1, 1, 2}, {1, 2}, {2, 3}},
      {"a picture held longer by ours, DOSBox holding it too",
       {1, 1, 1, 2},
       {1, 1, 1, 1, 2},
       {0, 1, 2, 2, 3}},
      // Six equal frames, DOSBox's capture starting at the fifth: one for one from there.
      {"DOSBox joins within a hold", {1, 1, 1, 1, 1, 1, 2, 3}, {1, 1, 2, 3}, {4, 5, 6, 7}},
      {"a hold found again after another picture", {1, 2, 1, 1, 3}, {1, 2, 1, 3}, {0, 1, 3, 4}},
      {"a frame that ours never shows", {1, 2}, {1, 9, 2}, {0, kAbsent, 1}},
      {"a picture that came earlier", {1, 2, 3}, {3, 1}, {2, kAbsent}},
      {"a loop showing the same pictures again", {1, 2, 1, 2}, {1, 2, 1, 2}, {0, 1, 2, 3}},
      {"nothing of ours", {}, {5}, {kAbsent}},
  };
  // The name is printed on failure, because all rows of the table share this one check.
  for (const FollowCase& c : cases) EXPECT_EQ(follow(c.ours, c.theirs), c.found) << c.name;
}

constexpr auto N = Exemption::none;
constexpr auto S = Exemption::settling;
constexpr auto F = Exemption::fading;

// exempt has one entry per frame of ours, settling one per frame of theirs. Only the number of
// faults is given here, not their text.
struct CompareCase {
  const char* name;
  std::vector<uint64_t> ours;
  std::vector<Exemption> exempt;
  std::vector<uint64_t> theirs;
  std::vector<bool> settling;
  bool one_for_one;
  size_t faults;
  int settling_skipped, fading_skipped;
};

TEST(CompareFrames, FaultsAndExemptions) {
  const std::vector<CompareCase> cases = {
      {"the same frames", {1, 2, 3}, {N, N, N}, {1, 2, 3}, {0, 0, 0}, true, 0, 0, 0},
      {"a DOSBox frame not among ours", {1, 2, 3}, {N, N, N}, {1, 7, 3}, {0, 0, 0}, false, 2, 0, 0},
      {"a settling DOSBox frame not among ours",
       {1, 2},
       {N, N},
       {7, 1, 2},
       {1, 0, 0},
       true,
       0,
       1,
       0},
      {"a picture of ours that DOSBox skips", {1, 2, 3}, {N, N, N}, {1, 3}, {0, 0}, false, 1, 0, 0},
      {"settling frames of ours that DOSBox skips", {1, 2, 3}, {S, S, N}, {3}, {0}, true, 0, 2, 0},
      {"held longer: in order", {1, 2, 3}, {N, N, N}, {1, 1, 2, 3}, {0, 0, 0, 0}, false, 0, 0, 0},
      {"held longer: not one for one",
       {1, 2, 3},
       {N, N, N},
       {1, 1, 2, 3},
       {0, 0, 0, 0},
       true,
       1,
       0,
       0},
      // Ours fades over two frames that DOSBox shows as one mixed frame of its own.
      {"an unpaced fade", {1, 5, 6, 2}, {N, F, F, N}, {1, 9, 2}, {0, 0, 0}, true, 0, 0, 3},
      // DOSBox shows the frame before the fade once more where ours already fades.
      {"a frame before a fade, shown again",
       {1, 1, 6},
       {N, N, F},
       {1, 1, 1},
       {0, 0, 0},
       true,
       0,
       0,
       1},
      {"one for one after DOSBox joins a hold of six frames",
       {1, 1, 1, 1, 1, 1, 2, 3, 4},
       {N, N, N, N, N, N, N, N, N},
       {1, 2, 3, 4},
       {0, 0, 0, 0},
       true,
       0,
       0,
       0},
      {"a skip that no fade explains",
       {1, 5, 6, 2},
       {N, N, F, N},
       {1, 9, 2},
       {0, 0, 0},
       true,
       3,
       0,
       1},
  };
  for (const CompareCase& c : cases) {
    OurFrames ours{c.ours, {}, c.exempt, {}, {}, {}};
    for (size_t i = 0; i < c.ours.size(); ++i) ours.numbers.push_back(long(i) + 10);
    const DosboxFrames theirs{c.theirs, c.settling, {}};
    const FrameReport report = compare_frames(ours, theirs, c.one_for_one);
    EXPECT_EQ(report.faults.size(), c.faults) << c.name;
    EXPECT_EQ(report.settling_skipped, c.settling_skipped) << c.name;
    EXPECT_EQ(report.fading_skipped, c.fading_skipped) << c.name;
  }
}

TEST(CompareFrames, FaultsNameOurFramesByNumber) {
  const OurFrames ours{{1, 2}, {40, 41}, {N, N}, {}, {}, {}};
  const FrameReport report = compare_frames(ours, DosboxFrames{{1, 7}, {false, false}, {}}, false);
  ASSERT_EQ(report.faults.size(), 2u);
  EXPECT_EQ(report.faults[0], "DOSBox frame 1 is not among ours after our frame 40");
  EXPECT_EQ(report.faults[1], "the picture of our frame 41 is not shown by DOSBox");
}

// A strip moving from the first frame after the mode set: every frame of ours is a new picture,
// the first five settle, and DOSBox's capture shows two frames of the old view before its first
// frame of the new mode.
TEST(CompareFrames, TheStartAfterAModeSetIsAlignedByContent) {
  struct Case {
    const char* name;
    size_t first_shown;  // the frame of ours that DOSBox's first frame of the new mode shows
    size_t faults;
  };
  const std::vector<Case> cases = {
      {"DOSBox's first frame is our sixth", 5, 0},
      {"DOSBox's first frame is our seventh", 6, 0},
      {"DOSBox's first frame is our ninth", 8, 0},
      {"DOSBox starts too late to be settling: frames 5 to 8 not shown", 9, 4},
  };
  for (const Case& c : cases) {
    OurFrames ours;
    for (uint64_t n = 0; n < 14; ++n) {
      ours.hashes.push_back(100 + n);
      ours.numbers.push_back(long(n));
      ours.exempt.push_back(n < size_t(kSettleFrames) ? S : N);
    }
    ours.mode_set_starts = {0};
    DosboxFrames theirs{{7, 7}, {true, true}, {}};
    for (size_t n = c.first_shown; n < 14; ++n) {
      theirs.hashes.push_back(100 + n);
      theirs.settling.push_back(false);
    }
    const FrameReport report = compare_frames(ours, theirs, true);
    EXPECT_EQ(report.faults.size(), c.faults) << c.name;
  }
}

// Frames of three rows: a strip in row 0, a colour cycle of three frames in rows 1 and 2. DOSBox
// starts with a frame of a fade-in that ours never shows; its next three are our frames 3 to 5,
// which a search from the start that compares only the cycle's rows may find at 9 to 11.
TEST(PlacesOf, AMatchOnRepeatingRowsIsNotUnique) {
  struct Case {
    const char* name;
    size_t compared_from;  // of every frame of ours
    std::vector<int> found;
    size_t places;
  };
  const std::vector<Case> cases = {
      {"frames compared whole", 0, {kAbsent, 3, 4, 5}, 1},
      {"frames torn, found at the right place", 1, {kAbsent, 3, 4, 5}, 2},
      {"frames torn, found at a later place", 1, {kAbsent, 9, 10, 11}, 4},
  };
  for (const Case& c : cases) {
    OurFrames ours;
    std::vector<std::vector<uint64_t>> rows;
    for (uint64_t n = 0; n < 12; ++n) {
      rows.push_back({1000 + n, 10 + n % 3, 20 + n % 3});
      ours.hashes.push_back(rows_hash(rows.back(), 0));
      ours.numbers.push_back(long(n));
      ours.exempt.push_back(N);
      ours.compared_from.push_back(c.compared_from);
      ours.compared_hash.push_back(rows_hash(rows.back(), c.compared_from));
    }
    DosboxFrames theirs;
    for (const std::vector<uint64_t>& picture :
         {std::vector<uint64_t>{555, 10, 20}, rows[3], rows[4], rows[5]}) {
      theirs.hashes.push_back(rows_hash(picture, 0));
      theirs.settling.push_back(false);
      theirs.rows.push_back(picture);
    }
    EXPECT_EQ(places_of(ours, theirs, c.found, 1, 3, -1), c.places) << c.name;
  }
}

// A frame of ours torn so high that too few rows are left to compare (a picture copy that
// outlasts the frame) matches nothing: as many DOSBox frames as there are such frames may be
// missing from ours there, no more (and one more is also not one for one).
TEST(CompareFrames, AFrameTornTooHighMatchesNothing) {
  struct Case {
    const char* name;
    std::vector<uint64_t> theirs;
    size_t faults;
  };
  const std::vector<Case> cases = {
      {"DOSBox shows the frame otherwise", {1, 9, 2, 3}, 0},
      {"DOSBox shows two frames ours never had, one too many", {1, 8, 9, 2, 3}, 2},
      {"DOSBox holds another picture for the whole show", {1, 9, 9, 9, 9}, 5},
  };
  for (const Case& c : cases) {
    OurFrames ours{
        {1, 7, 2, 3}, {10, 11, 12, 13}, {N, Exemption::torn, N, N}, {0, 200, 0, 0}, {}, {}};
    for (size_t i = 0; i < 4; ++i)
      ours.compared_hash.push_back(ours.compared_from[i] ? rows_hash({}, 0) : ours.hashes[i]);
    DosboxFrames theirs;
    for (uint64_t h : c.theirs) {
      theirs.hashes.push_back(h);
      theirs.settling.push_back(false);
      theirs.rows.push_back({});
    }
    EXPECT_EQ(compare_frames(ours, theirs, true).faults.size(), c.faults) << c.name;
  }
}

// Frames of three rows: ours torn in frame 11, compared from row 1. DOSBox's frame found there
// must be, whole, the untorn run's frame at the same place (numbered as ours numbers it), or
// one at most kUntornWindow frames from it.
TEST(CheckAboveTears, DosboxFramesAtTornOnesAreTheUntornRunsFramesThere) {
  struct Case {
    const char* name;
    std::vector<uint64_t> theirs_top;  // DOSBox's row 0 of each frame
    std::vector<long> untorn_numbers;  // the untorn run's frames as ours numbers them
    size_t checked, faults;
    long apart;
  };
  const std::vector<Case> cases = {
      {"the strip above the tear as the untorn run draws it", {1, 2, 3}, {10, 11, 12}, 1, 0, 0},
      {"the strip above the tear drawn otherwise", {1, 9, 3}, {10, 11, 12}, 1, 1, 0},
      {"the untorn run's picture a frame later (a hold)", {1, 2, 3}, {10, 12, 13}, 1, 0, 1},
      // A picture that the show draws again much later is not the one due at the tear.
      {"the untorn run's picture far from the torn frame", {1, 2, 3}, {10, 14, 15}, 1, 1, 0},
      {"the untorn run's picture at no frame of ours", {1, 2, 3}, {10, -1, 12}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::vector<uint64_t>> ours_rows = {{1, 5, 5}, {1, 6, 6}, {3, 7, 7}};
    const std::vector<std::vector<uint64_t>> untorn_rows = {{1, 5, 5}, {2, 6, 6}, {3, 7, 7}};
    OurFrames ours{{}, {10, 11, 12}, {N, N, N}, {0, 1, 0}, {}, {}};
    for (size_t i = 0; i < 3; ++i) {
      ours.hashes.push_back(rows_hash(ours_rows[i], 0));
      ours.compared_hash.push_back(rows_hash(ours_rows[i], ours.compared_from[i]));
    }
    DosboxFrames theirs;
    for (size_t j = 0; j < 3; ++j) {
      const std::vector<uint64_t> rows = {c.theirs_top[j], untorn_rows[j][1], untorn_rows[j][2]};
      theirs.hashes.push_back(rows_hash(rows, 0));
      theirs.settling.push_back(false);
      theirs.rows.push_back(rows);
    }
    UntornFrames untorn{c.untorn_numbers, {}};
    for (const auto& rows : untorn_rows) untorn.hashes.push_back(rows_hash(rows, 0));
    const FrameReport report = compare_frames(ours, theirs, true);
    EXPECT_TRUE(report.faults.empty()) << c.name;
    const UntornCheck check = check_above_tears(ours, theirs, report.found, untorn);
    EXPECT_EQ(check.checked, c.checked) << c.name;
    EXPECT_EQ(check.faults.size(), c.faults) << c.name;
    if (c.faults == 0) {
      EXPECT_EQ(check.apart, c.apart) << c.name;
    }
  }
}

// Frames of two rows. Ours (numbered from 20) fades in over frames 20 to 22, where the untorn
// run (numbered from 0: it set its mode sooner) fades at once; our frame 25 is torn in row 0.
// Each untorn frame is numbered as ours numbers the same frame, one not found (ours torn too
// high there) counted on from the last one found; our key's frame is the untorn run's frame
// there.
TEST(NumbersAsOurs, TheUntornRunFoundAmongOursBelowTheTears) {
  struct Case {
    const char* name;
    bool torn_too_high;  // our frame 25
    std::vector<std::vector<uint64_t>> untorn;
    std::vector<long> numbers;
  };
  const std::vector<Case> cases = {
      {"a fade at once, a torn frame found below its tear",
       false,
       {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}},
       {22, 23, 24, 25, 26}},
      {"a frame of ours torn too high to be found",
       true,
       {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}},
       {22, 23, 24, 25, 26}},
      {"a frame before any of ours", false, {{8, 8}, {3, 3}, {4, 4}}, {-1, 22, 23}},
  };
  const std::vector<std::vector<uint64_t>> ours_rows = {{1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                         {5, 5}, {9, 6}, {7, 7}};
  for (const Case& c : cases) {
    OurFrames ours;
    for (size_t i = 0; i < ours_rows.size(); ++i) {
      ours.hashes.push_back(rows_hash(ours_rows[i], 0));
      ours.numbers.push_back(20 + long(i));
      ours.exempt.push_back(i == 5 && c.torn_too_high ? Exemption::torn : N);
      ours.compared_from.push_back(i == 5 ? 1 : 0);
      ours.compared_hash.push_back(rows_hash(ours_rows[i], ours.compared_from[i]));
    }
    DosboxFrames untorn;
    std::vector<long> own;
    for (const auto& rows : c.untorn) {
      untorn.hashes.push_back(rows_hash(rows, 0));
      untorn.settling.push_back(false);
      untorn.rows.push_back(rows);
      own.push_back(long(own.size()));
    }
    const std::vector<long> numbers = numbers_as_ours(ours, find_frames(ours, untorn), own);
    EXPECT_EQ(numbers, c.numbers) << c.name;
    if (c.numbers.front() == 22) {
      EXPECT_EQ(untorn_frame_of(numbers, own, 25), 3) << c.name;
      EXPECT_EQ(untorn_frame_of(numbers, own, 28), 6) << c.name;  // counted on past its end
      EXPECT_EQ(untorn_frame_of(numbers, own, 21), -1) << c.name;
    }
  }
}

// Frames of three rows, each row a colour: ours torn by a colour write during row 0, DOSBox with
// the new colours from the top.
TEST(CompareFrames, TornFramesOfOursAreComparedBelowTheTear) {
  auto frames = [](std::vector<std::vector<uint64_t>> pictures) {
    DosboxFrames frames;
    for (auto& rows : pictures) {
      frames.hashes.push_back(rows_hash(rows, 0));
      frames.settling.push_back(false);
      frames.rows.push_back(rows);
    }
    return frames;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<uint64_t>> ours, theirs;
    std::vector<size_t> compared_from;
    size_t faults;
  };
  const std::vector<Case> cases = {
      {"torn above, equal below",
       {{1, 1, 1}, {1, 2, 2}, {3, 3, 3}},
       {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
       {0, 1, 0},
       0},
      {"the same without the tear named",
       {{1, 1, 1}, {1, 2, 2}, {3, 3, 3}},
       {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
       {0, 0, 0},
       2},
      {"torn, and different below the tear",
       {{1, 1, 1}, {1, 2, 5}, {3, 3, 3}},
       {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
       {0, 1, 0},
       2},
  };
  for (const Case& c : cases) {
    const DosboxFrames ours_rows = frames(c.ours);
    OurFrames ours{ours_rows.hashes, {10, 11, 12}, {N, N, N}, c.compared_from, {}, {}};
    for (size_t i = 0; i < c.ours.size(); ++i)
      ours.compared_hash.push_back(rows_hash(c.ours[i], c.compared_from[i]));
    EXPECT_EQ(compare_frames(ours, frames(c.theirs), true).faults.size(), c.faults) << c.name;
  }
}

}  // namespace
}  // namespace dosbox_compare
