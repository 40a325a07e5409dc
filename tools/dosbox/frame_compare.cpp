/*
 * Matches DOSBox's captured frames to ours by picture hash and judges whether both sides show the
 * same thing. Everything rests on `found`, which gives each DOSBox frame an index among ours or
 * kAbsent; find_frames builds it, and the functions that take it as a parameter only read it.
 * compare_frames runs the full check: it matches, widens the settling stretches from that match,
 * then lets Checker add faults and skip counts to one report. The other functions use the same
 * match for narrower questions: how unique a stretch is, where a show ended, and how frames of an
 * untorn run line up with ours.
 */
#include "tools/dosbox/frame_compare.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tools/dosbox/frame_match.h"
#include "tools/dosbox/picture.h"

namespace dosbox_compare {
namespace {

// Later faults are dropped silently, so a list of 20 means "20 or more".
constexpr size_t kMaxFaults = 20;

void fault(FrameReport& report, const std::string& text) {
  if (report.faults.size() < kMaxFaults) report.faults.push_back(text);
}

std::string dosbox_name(size_t i) {
  return "DOSBox frame " + std::to_string(i);
}

// Holds references only, so both frame sets and the report must outlive it. `report.found` must be
// filled before any check runs, and `exempt` needs an entry for each frame of ours, since the
// checks index it directly.
class Checker {
 public:
  Checker(const OurFrames& ours, const DosboxFrames& theirs, FrameReport& report)
      : ours_(ours), theirs_(theirs), report_(report) {}

  std::string our_name(int i) const {
    return "our frame " + std::to_string(ours_.numbers[static_cast<size_t>(i)]);
  }

  // Covers from up to but not including to. An empty range counts as exempt.
  bool ours_exempt(size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i)
      if (ours_.exempt[i] == Exemption::none) return false;
    return true;
  }

  // A DOSBox frame that is not among ours, after the frame of ours found last.
  bool theirs_exempt(size_t i, int last_found) const {
    if (theirs_.settling[i]) return true;
    const size_t next = static_cast<size_t>(last_found + 1);
    return next < ours_.exempt.size() && ours_.exempt[next] == Exemption::fading;
  }

  void count(Exemption why) {
    // Whatever is neither settling nor torn lands in the fading count, so callers must not pass
    // Exemption::none.
    ++(why == Exemption::settling ? report_.settling_skipped
       : why == Exemption::torn   ? report_.torn_skipped
                                  : report_.fading_skipped);
  }

  // Frames of ours torn too high from i on.
  size_t torn_from(size_t i) const {
    size_t n = 0;
    while (i + n < ours_.exempt.size() && ours_.exempt[i + n] == Exemption::torn) ++n;
    return n;
  }

  void check_found() {
    int last = kAbsent;
    // Frames skipped as settling or fading count here too, and so use up the allowance that torn
    // frames give.
    size_t unfound = 0;  // DOSBox frames not among ours since the last found
    for (size_t i = 0; i < report_.found.size(); ++i) {
      if (report_.found[i] != kAbsent) {
        last = report_.found[i];
        unfound = 0;
        continue;
      }
      ++unfound;
      if (theirs_exempt(i, last)) {
        // With our frame 4 found last and 5 and 6 torn, torn_from(5) is 2: the first two unfound
        // frames pass as torn, the third is a fault.
        count(theirs_.settling[i] ? Exemption::settling : Exemption::fading);
      } else if (unfound <= torn_from(size_t(last + 1))) {
        count(Exemption::torn);
      } else {
        fault(report_, dosbox_name(i) + " is not among ours after " +
                           (last != kAbsent ? our_name(last) : "their start"));
      }
    }
  }

  // A picture of ours is shown when any frame of its run of equal frames is.
  void check_shown() {
    std::vector<bool> seen(ours_.hashes.size());
    for (int at : report_.found)
      if (at != kAbsent) seen[static_cast<size_t>(at)] = true;
    // Steps over whole runs of equal hashes, because a held picture may last longer on one side;
    // one sighting anywhere in the run is enough.
    for (size_t start = 0; start < ours_.hashes.size();) {
      size_t end = start + 1;
      while (end < ours_.hashes.size() && ours_.hashes[end] == ours_.hashes[start]) ++end;
      if (std::none_of(seen.begin() + long(start), seen.begin() + long(end),
                       [](bool s) { return s; })) {
        // The whole run must be exempt, but its frames may be so for different reasons, so each is
        // counted under its own.
        if (ours_exempt(start, end)) {
          for (size_t i = start; i < end; ++i) count(ours_.exempt[i]);
        } else {
          fault(report_,
                "the picture of " + our_name(int(start)) +
                    (end - start > 1 ? " to " + std::to_string(ours_.numbers[end - 1]) : "") +
                    " is not shown by DOSBox");
        }
      }
      start = end;
    }
  }

  // Between two found frames as many frames pass on both sides, or the frames of ours that
  // make the difference are exempt: those ours showed in between when it showed more, those
  // after the one DOSBox held when DOSBox showed more.
  void check_one_for_one() {
    const std::vector<int>& found = report_.found;
    size_t previous = found.size();
    for (size_t i = 0; i < found.size(); ++i) {
      if (found[i] == kAbsent) continue;
      if (previous != found.size()) {
        // If DOSBox frame 3 is found at 10 and frame 6 at 15, 13 was expected, and our 11 to 14
        // must all be exempt. Found at 11 instead, our 12 and 13 must be. The upper bound is
        // clipped because the expected index can lie past our last frame.
        const int expected = found[previous] + static_cast<int>(i - previous);
        const bool explained =
            expected == found[i] ||
            (found[i] > expected
                 ? ours_exempt(size_t(found[previous] + 1), size_t(found[i]))
                 : ours_exempt(size_t(found[i] + 1),
                               std::min(size_t(expected + 1), ours_.exempt.size())));
        if (!explained)
          fault(report_, dosbox_name(previous) + " to " + std::to_string(i) + " show " +
                             our_name(found[previous]) + " to " +
                             std::to_string(ours_.numbers[size_t(found[i])]) + ": not one for one");
      }
      previous = i;
    }
  }

 private:
  const OurFrames& ours_;
  const DosboxFrames& theirs_;
  FrameReport& report_;
};

// Both `exempt` and `compared_from` may be empty here, meaning no frame is torn. The torn test
// comes first so that such a frame never matches, whatever its hashes say.
bool same_frame(const OurFrames& ours, const DosboxFrames& theirs, size_t i, size_t j) {
  if (!ours.exempt.empty() && ours.exempt[i] == Exemption::torn) return false;
  const size_t from = ours.compared_from.empty() ? 0 : ours.compared_from[i];
  if (from == 0) return ours.hashes[i] == theirs.hashes[j];
  return ours.compared_hash[i] == rows_hash(theirs.rows[j], from);
}

}  // namespace

std::vector<int> find_frames(const OurFrames& ours, const DosboxFrames& theirs) {
  return follow(ours.hashes.size(), theirs.hashes.size(),
                [&](size_t i, size_t j) { return same_frame(ours, theirs, i, j); });
}

size_t places_of(const OurFrames& ours, const DosboxFrames& theirs, const std::vector<int>& found,
                 size_t first, size_t last, long after) {
  long low = 0, high = 0;  // the found frames of ours, least and most
  bool any = false;
  for (size_t j = first; j <= last; ++j) {
    if (found[j] == kAbsent) continue;
    low = any ? std::min<long>(low, found[j]) : found[j];
    high = any ? std::max<long>(high, found[j]) : found[j];
    any = true;
  }
  if (!any) return 0;
  size_t places = 0;
  bool previous = false;
  // The first shift puts the lowest found frame right after `after`: with low 10 and after 4 the
  // shifts run from -5 to 0. With `after` at least -1, no shifted index falls below 0.
  for (long shift = after + 1 - low; shift <= 0 && high + shift < long(ours.hashes.size());
       ++shift) {
    bool fits = true;
    for (size_t j = first; j <= last && fits; ++j)
      if (found[j] != kAbsent) fits = same_frame(ours, theirs, size_t(found[j] + shift), j);
    // Counts only the start of each row of fitting shifts: fits at -5, -4 and 0 give 2 places.
    places += fits && !previous;
    previous = fits;
  }
  return places;
}

ShowEnd end_of_show(const OurFrames& ours, const std::vector<std::vector<uint64_t>>& our_rows,
                    const DosboxFrames& theirs, const std::vector<int>& found) {
  ShowEnd show{found.size(), kAbsent, false};
  for (size_t j = 0; j < found.size(); ++j) {
    if (found[j] == kAbsent) continue;
    // Measured from the last frame kept: after one found at 200, 340 still continues the show,
    // while 341 ends it.
    if (show.end != found.size() && found[j] - found[show.end] > kFarAheadFrames) break;
    show.end = j;
  }
  if (show.end == found.size()) return show;
  show.at = found[show.end];
  const size_t i = size_t(show.at), next = show.end + 1;
  // A next frame that is one of ours (ours showed it later too) is no mixture of a next step
  // and an exit effect.
  if (i + 1 >= our_rows.size() || next >= theirs.rows.size() || next >= found.size() ||
      found[next] != kAbsent)
    return show;
  const std::vector<uint64_t>& shown = our_rows[i];
  const std::vector<uint64_t>& following = our_rows[i + 1];
  const std::vector<uint64_t>& after = theirs.rows[next];
  size_t from = 0;
  if (!ours.compared_from.empty())
    from = std::max(ours.compared_from[i], ours.compared_from[i + 1]);
  size_t as_shown = 0, as_following = 0;
  // Only rows that differ between our two frames can tell them apart. A tie leaves `at` on the
  // found frame.
  for (size_t r = from; r < after.size() && r < shown.size() && r < following.size(); ++r) {
    if (shown[r] == following[r]) continue;
    as_shown += after[r] == shown[r];
    as_following += after[r] == following[r];
  }
  if (as_following > as_shown) {
    show.at += 1;
    show.later = true;
  }
  return show;
}

UntornCheck check_above_tears(const OurFrames& ours, const DosboxFrames& theirs,
                              const std::vector<int>& found, const UntornFrames& untorn) {
  // A multimap, since several untorn frames can carry the same number.
  std::multimap<long, uint64_t> near;  // the untorn run's pictures by our frame number
  for (size_t k = 0; k < untorn.numbers.size(); ++k)
    if (untorn.numbers[k] >= 0) near.emplace(untorn.numbers[k], untorn.hashes[k]);
  UntornCheck check;
  for (size_t j = 0; j < found.size(); ++j) {
    if (found[j] == kAbsent || ours.compared_from.empty()) continue;
    const size_t i = size_t(found[j]);
    // Whole frames were already compared in full, so only those matched below a tear are checked.
    // `exempt` must be filled whenever `compared_from` is.
    if (ours.compared_from[i] == 0 || ours.exempt[i] == Exemption::torn) continue;
    ++check.checked;
    const long n = ours.numbers[i];
    long apart = -1;
    // Keeps the nearest equal picture: for n = 50 the window is 48 to 52, and matches at 49 and 52
    // give apart = 1.
    for (auto it = near.lower_bound(n - kUntornWindow);
         it != near.end() && it->first <= n + kUntornWindow; ++it)
      if (it->second == theirs.hashes[j] && (apart < 0 || std::abs(it->first - n) < apart))
        apart = std::abs(it->first - n);
    if (apart >= 0) {
      check.apart = std::max(check.apart, apart);
      continue;
    }
    if (check.faults.size() < kMaxFaults)
      check.faults.push_back(dosbox_name(j) + " (our torn frame " + std::to_string(n) +
                             ") is none of the untorn run's frames " +
                             std::to_string(n - kUntornWindow) + " to " +
                             std::to_string(n + kUntornWindow) +
                             ": the rows above the tear differ");
  }
  return check;
}

std::vector<long> numbers_as_ours(const OurFrames& ours, const std::vector<int>& found,
                                  const std::vector<long>& own) {
  std::vector<long> numbers;
  long last = -1;  // the last frame found, of the untorn run
  for (size_t k = 0; k < found.size(); ++k) {
    if (found[k] != kAbsent) last = long(k);
    // A found frame gets our number exactly, as its own-number difference is 0. If own 10 was
    // found at our 50, an unfound own 11 after it becomes 51.
    numbers.push_back(last < 0 ? -1
                               : ours.numbers[size_t(found[size_t(last)])] + own[k] -
                                     own[size_t(last)]);
  }
  return numbers;
}

long untorn_frame_of(const std::vector<long>& numbers, const std::vector<long>& own, long n) {
  long best = -1;
  // Takes the highest number not above n, the earliest on a tie. With numbers -1, 50, 51 and own
  // 9, 10, 11, n = 53 gives 11 + 53 - 51 = 13.
  for (size_t k = 0; k < numbers.size(); ++k)
    if (numbers[k] >= 0 && numbers[k] <= n && (best < 0 || numbers[k] > numbers[size_t(best)]))
      best = long(k);
  return best < 0 ? -1 : own[size_t(best)] + n - numbers[size_t(best)];
}

bool among_ours(const OurFrames& ours, const std::vector<uint64_t>& rows) {
  // Wraps the picture as a one-frame DOSBox side, so torn frames of ours are compared below their
  // tear here too.
  const DosboxFrames one{{rows_hash(rows, 0)}, {false}, {rows}};
  return find_frames(ours, one)[0] != kAbsent;
}

// Our frames after a mode set that come before DOSBox's first steady frame of the new mode settle:
// DOSBox's start is aligned by content, not by a fixed count.
std::vector<Exemption> settle_by_content(const OurFrames& ours, const std::vector<int>& found) {
  std::vector<Exemption> exempt = ours.exempt;
  for (size_t start : ours.mode_set_starts) {
    size_t steady = ours.hashes.size();
    for (size_t j = 0; j + 1 < found.size(); ++j) {
      if (found[j] == kAbsent || size_t(found[j]) < start) continue;
      // Two DOSBox frames in a row at the same or the next frame of ours count as steady; a lone
      // match could be chance.
      if (found[j + 1] == found[j] || found[j + 1] == found[j] + 1)
        steady = std::min(steady, size_t(found[j]));
    }
    // For a start of 100, steady at 106 makes 100 to 105 settling. At 109 it is more than 8 frames
    // off, and nothing is exempted.
    if (steady > start + kMaxSettleFrames || steady == ours.hashes.size()) continue;
    // Frames already fading or torn keep their reason, as other checks depend on it.
    for (size_t i = start; i < steady; ++i)
      if (exempt[i] == Exemption::none) exempt[i] = Exemption::settling;
  }
  return exempt;
}

FrameReport compare_frames(const OurFrames& given, const DosboxFrames& theirs, bool one_for_one) {
  FrameReport report;
  report.found = find_frames(given, theirs);
  OurFrames ours = given;
  // No second match is needed: matching looks only at the torn exemption, and this step turns only
  // `none` into `settling`.
  ours.exempt = settle_by_content(given, report.found);
  Checker checker(ours, theirs, report);
  checker.check_found();
  checker.check_shown();
  if (one_for_one) checker.check_one_for_one();
  return report;
}

}  // namespace dosbox_compare
