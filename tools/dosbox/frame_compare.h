// The comparison of DOSBox's frames with ours: the same pictures in the same order, and for a
// show paced frame by frame, the same frames one for one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dosbox/frame_match.h"

namespace dosbox_compare {

// After a mode set DOSBox re-programs its renderer 50 ms later: until then (3 to 4 frames) its
// capture shows the old mode's view of memory, so neither side's frames of that stretch have a
// counterpart. One frame more covers the frame drawn mixed at the switch.
constexpr int kSettleFrames = 5;
// How long DOSBox may take, by content, to show the new mode's picture: its first frame of
// it has been seen as our sixth after the mode set (a strip moving from the first frame).
constexpr int kMaxSettleFrames = 8;

// Frames of ours that DOSBox cannot show alike, and why.
enum class Exemption : uint8_t {
  none,
  settling,  // within kSettleFrames after a mode set
  // A DAC block write through the video BIOS ran during the frame: our PC takes the time of 768
  // port writes for it, DOSBox's BIOS none, so an unpaced fade spans frames here and changes
  // the colours at once there.
  fading,
  // Torn so high that fewer than kFewestComparedRows rows are left below the tear: too little
  // to tell one frame from another (a picture copy that outlasts the frame leaves none).
  torn,
};

constexpr size_t kFewestComparedRows = 100;

struct OurFrames {
  std::vector<uint64_t> hashes;  // the mode 13h frames, in order
  std::vector<long> numbers;     // their frame numbers
  std::vector<Exemption> exempt;
  // A frame torn by DAC writes while it was drawn is compared from the first row below the
  // tear on (DOSBox writes the colours in the blank): that row, or 0 for the whole frame (no
  // entries: none torn), and the rows_hash of the frame from that row on.
  std::vector<size_t> compared_from;
  std::vector<uint64_t> compared_hash;
  // The index of the first frame after each mode set. Those up to the first that DOSBox shows
  // steadily (two of its frames in a row, within kMaxSettleFrames) settle too.
  std::vector<size_t> mode_set_starts;
};

struct DosboxFrames {
  std::vector<uint64_t> hashes;             // the mode 13h frames of every video file, in order
  std::vector<bool> settling;               // within kSettleFrames of the start or end of its file
  std::vector<std::vector<uint64_t>> rows;  // their row_hashes (needed for torn frames of ours)
};

// Where each DOSBox frame is among ours (follow), torn frames of ours compared below the tear.
std::vector<int> find_frames(const OurFrames& ours, const DosboxFrames& theirs);

// Whether a picture of DOSBox's, given by its row_hashes, is one of our frames.
bool among_ours(const OurFrames& ours, const std::vector<uint64_t>& rows);

// How many separate places among ours the DOSBox frames first to last (found there as found
// says) fit at, from the frame after `after` (the frame found before them, or -1) up to the one
// found: the shifts of the whole stretch that keep every found frame the same picture, shifts
// next to each other (a held picture) counted as one place. One: the search's jump to them is
// unique; more: a repeating picture (a colour cycle, a tear that leaves few rows compared) was
// found at a later one of its places, and an earlier one could be as right.
size_t places_of(const OurFrames& ours, const DosboxFrames& theirs, const std::vector<int>& found,
                 size_t first, size_t last, long after);

// Where DOSBox's show ended among the frames of a longer run of ours, whose key comes much
// later: DOSBox's last frame found before its frames jump far ahead in ours (to the end that
// ours reached later), else its last frame found (`end`), and the frame of ours in whose pass
// DOSBox took the key (`at`, an index among ours). That is the frame found at `end`, unless
// DOSBox's next frame, no frame of ours, shows the show's next step with the exit effect
// begun: a program that starts its exit effect right after drawing (a tile erase), on a CPU
// that does both within the blank, shows the last pass's drawing and the first erase in one
// frame, so the last frame of the show alone is the pass before's. That frame shows more rows
// as our next frame draws them than as the found one does (of the rows that differ between the
// two, from below a tear of either); `later` says so. `end` is theirs.size() when no DOSBox
// frame is found.
constexpr int kFarAheadFrames = 140;
struct ShowEnd {
  size_t end = 0;
  int at = kAbsent;
  bool later = false;
};
ShowEnd end_of_show(const OurFrames& ours, const std::vector<std::vector<uint64_t>>& our_rows,
                    const DosboxFrames& theirs, const std::vector<int>& found);

struct FrameReport {
  std::vector<int> found;           // per DOSBox frame: index among ours, or kAbsent
  int settling_skipped = 0;         // frames of either side left out as settling
  int fading_skipped = 0;           // frames of either side left out as fading
  int torn_skipped = 0;             // frames of either side left out as torn too high
  std::vector<std::string> faults;  // each names the frames concerned
};

// Every DOSBox frame is found among ours, in order, and every picture that ours shows is shown
// by DOSBox too, but for exempt frames: DOSBox's settling ones, ours that are exempt, DOSBox's
// frames that are not among ours where ours would show a fading frame next, and as many as ours
// has frames torn too high to compare next. A frame torn too high is never found. With
// one_for_one, also as many frames pass on both sides between two found frames, unless the
// frames that make the difference are exempt.
FrameReport compare_frames(const OurFrames& ours, const DosboxFrames& theirs, bool one_for_one);

// The rows above a tear: each DOSBox frame found at a torn frame of ours (compared below the
// tear only) must show, whole, the picture that a run of ours whose timing never tears drew at
// the same frame, or at most kUntornWindow frames from it (a hold or a retrace missed on one
// side). One fault for each that does not, naming both.
constexpr long kUntornWindow = 2;
struct UntornFrames {
  std::vector<long> numbers;     // each frame's number as our run numbers the same frame, or -1
  std::vector<uint64_t> hashes;  // their picture hashes
};
struct UntornCheck {
  size_t checked = 0;
  long apart = 0;  // the most frames between a torn frame of ours and the untorn one found
  std::vector<std::string> faults;
};
UntornCheck check_above_tears(const OurFrames& ours, const DosboxFrames& theirs,
                              const std::vector<int>& found, const UntornFrames& untorn);

// The untorn run numbers its frames apart from ours (it sets its modes sooner, and an unpaced
// fade takes it no frames): each of its frames gets the number of the frame of ours it was
// found at (found: find_frames with its frames as the other side's; ours are compared below
// their tears), a frame not found the number of the last one found before it counted on by
// its own numbers (own), or -1 before the first found.
std::vector<long> numbers_as_ours(const OurFrames& ours, const std::vector<int>& found,
                                  const std::vector<long>& own);

// The untorn run's own number of our frame n, by numbers (numbers_as_ours) counted on from
// the last of its frames numbered n or less; -1 when none is.
long untorn_frame_of(const std::vector<long>& numbers, const std::vector<long>& own, long n);

}  // namespace dosbox_compare
