// Compares a show's run in DOSBox (tools/dosbox/run.sh) with the same show on our emulated PC.
//   dosbox_compare frames --ours DIR --trace FILE --dosbox DIR [--one-for-one] [--vgaonly]
//                         [--screenshots DIR] [--untorn DIR --untorn-trace FILE]
//   dosbox_compare key-time --ours DIR --trace FILE --dosbox DIR [--vgaonly]
//   dosbox_compare same-time --ours DIR --trace FILE --at MS --untorn DIR --untorn-trace FILE
//                            [--vgaonly]
//   dosbox_compare text --ours FILE --trace FILE --dosbox FILE [--theirs NAME]
//   dosbox_compare sound --capture FILE --ours FILE --sample FILE --trace FILE [--threshold R]
//   dosbox_compare silence --capture FILE
// --vgaonly: DOSBox ran with machine=vgaonly and our frames were recorded with --scanlines.
// --theirs: whose screen the saved one is (default DOSBox; tools/bochs/check.sh: Bochs).
// --untorn: the frames and trace of a run of ours whose timing never tears (every port and
// memory cost 0), against which DOSBox's frames at our torn ones are compared whole.
// same-time: the time in the untorn run at which a key is taken at the frame where ours takes
// one sent at --at ms (the untorn run numbers its frames apart: it sets its modes sooner, and
// an unpaced fade takes it no frames).
// Status 0 when they agree, 1 when they do not (each difference is printed), 2 on bad usage,
// 3 when key-time cannot tell the key's time for sure (the frames fit ours at several places).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/text_dump.h"
#include "tools/dosbox/frame_compare.h"
#include "tools/dosbox/frame_match.h"
#include "tools/dosbox/frame_sequence.h"
#include "tools/dosbox/picture.h"
#include "tools/dosbox/saved_screen.h"
#include "tools/dosbox/slide_view.h"
#include "tools/dosbox/teletype.h"
#include "tools/dosbox/trace_facts.h"
#include "tools/dosbox/wave.h"

namespace dc = dosbox_compare;

namespace {

constexpr const char* kUsage =
    "usage: dosbox_compare frames --ours DIR --trace FILE --dosbox DIR [--one-for-one] "
    "[--vgaonly] [--screenshots DIR] [--untorn DIR --untorn-trace FILE]\n"
    "       dosbox_compare key-time --ours DIR --trace FILE --dosbox DIR [--vgaonly]\n"
    "       dosbox_compare same-time --ours DIR --trace FILE --at MS --untorn DIR "
    "--untorn-trace FILE [--vgaonly]\n"
    "       dosbox_compare text --ours FILE --trace FILE --dosbox FILE [--theirs NAME]\n"
    "       dosbox_compare sound --capture FILE --ours FILE --sample FILE --trace FILE "
    "[--threshold R]\n"
    "       dosbox_compare silence --capture FILE\n";

// How DOSBox's machine type draws mode 13h, and how each side's frames are taken to compare.
struct MachineType {
  const char* name;
  dc::FrameFormat ours;    // our recording: --scanlines for 400 lines
  dc::FrameFormat theirs;  // DOSBox's video, decoded
  int lines_per_row;       // rendered lines per pixel row of mode 13h
  const char* split;       // where its lower part starts
};

// Our frames are recorded with --scanlines: 400 lines, as a VGA draws them.
const MachineType kSvgaS3{"svga_s3",
                          {320, 400, false, true},
                          {320, 200},
                          1,
                          "pixel row (LC + 1) / 2 of 200, one row early for an even LC"};
const MachineType kVgaOnly{"vgaonly",
                           {320, 400, false, false, dc::Precision::rgb565},
                           {640, 400, true, false, dc::Precision::rgb565},
                           2,
                           "scan line LC + 1, as on a VGA; colours compared at RGB565"};

struct Arguments {
  std::map<std::string, std::string> values;
  bool has(const std::string& name) const { return values.count(name) != 0; }
  const std::string& get(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) throw std::invalid_argument("missing --" + name);
    return it->second;
  }
};

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option.rfind("--", 0) != 0) throw std::invalid_argument("unexpected " + option);
    if (option == "--one-for-one" || option == "--vgaonly") {
      arguments.values[option.substr(2)] = "";
    } else {
      if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
      arguments.values[option.substr(2)] = argv[++i];
    }
  }
  return arguments;
}

// Our recording's frame number, from its file name NNNNNN.png.
long frame_number(const std::string& path) {
  return std::stol(std::filesystem::path(path).stem().string());
}

struct Runs {
  dc::FrameSequence ours_sequence;
  dc::TraceFacts facts;
  dc::OurFrames ours;
  dc::DosboxFrames theirs;
  std::vector<std::string> dosbox_paths;
  int wrapped = 0;       // frames of ours at Start Address 7FFFh, compared as DOSBox shows them
  int torn = 0;          // frames of ours torn by DAC writes, compared below the tear
  size_t torn_rows = 0;  // the most rows above a tear
};

// Our frames at Start Address 7FFFh get the picture that DOSBox shows of the same memory
// (slide_view.h), stretch by stretch. Returns the number of frames changed.
int show_as_dosbox(const MachineType& machine, const dc::TraceFacts& facts,
                   dc::FrameSequence& sequence) {
  const dc::FrameFormat whole{machine.ours.width, 400, false, false, machine.ours.precision};
  std::vector<std::vector<size_t>> stretches;
  std::vector<std::vector<int>> line_compares;
  std::vector<long> before;  // per stretch: the last frame without a split before it, or -1
  long plain = -1;
  for (size_t i = 0; i < sequence.paths.size(); ++i) {
    const size_t n = static_cast<size_t>(frame_number(sequence.paths[i]));
    if (n == 0 || n >= facts.frame_ns.size()) continue;
    const int64_t start = facts.frame_ns[n - 1], end = facts.frame_ns[n];
    // The start address is latched at the retrace before the frame; the split line is written
    // right after it.
    const uint16_t start_address = dc::split_state_at(facts, start).start_address;
    const uint16_t line_compare = dc::split_state_at(facts, (start + end) / 2).line_compare;
    if (start_address == 0 && line_compare >= 399) plain = long(i);
    if (start_address != 0x7FFF) continue;
    if (stretches.empty() || stretches.back().back() + 1 != i) {
      stretches.emplace_back();
      line_compares.emplace_back();
      before.push_back(plain);
    }
    stretches.back().push_back(i);
    line_compares.back().push_back(line_compare);
  }
  int changed = 0;
  for (size_t s = 0; s < stretches.size(); ++s) {
    std::vector<dc::SlideFrame> stretch;
    for (size_t k = 0; k < stretches[s].size(); ++k)
      stretch.push_back(
          {*dc::read_frame(sequence.paths[stretches[s][k]], whole), line_compares[s][k]});
    const dc::Picture shown_before =
        before[s] < 0 ? dc::Picture{}
                      : dc::halve_height(*dc::read_frame(sequence.paths[size_t(before[s])], whole));
    const std::vector<dc::Picture> views =
        dc::dosbox_views(stretch, shown_before, machine.lines_per_row);
    for (size_t k = 0; k < views.size(); ++k) {
      const size_t i = stretches[s][k];
      sequence.rows[i] = dc::row_hashes(views[k]);
      sequence.hashes[i] = dc::rows_hash(sequence.rows[i], 0);
      ++changed;
    }
  }
  return changed;
}

// Our run, and DOSBox's unless with_dosbox is false.
Runs read_runs(const Arguments& arguments, const MachineType& machine, bool with_dosbox = true) {
  Runs runs;
  runs.ours_sequence = dc::read_frame_sequence(arguments.get("ours"), machine.ours);
  runs.facts = dc::read_trace_facts(arguments.get("trace"));
  runs.wrapped = show_as_dosbox(machine, runs.facts, runs.ours_sequence);
  runs.ours.hashes = runs.ours_sequence.hashes;
  for (size_t i = 0; i < runs.ours_sequence.paths.size(); ++i) {
    const long n = frame_number(runs.ours_sequence.paths[i]);
    runs.ours.numbers.push_back(n);
    dc::Exemption exempt = dc::Exemption::none;
    for (int64_t t : runs.facts.dac_block_write_ns)
      if (dc::frame_after(runs.facts, t) == static_cast<size_t>(n)) exempt = dc::Exemption::fading;
    for (int64_t t : runs.facts.mode_set_ns) {
      const long first = static_cast<long>(dc::frame_after(runs.facts, t));
      if (n >= first && n < first + dc::kSettleFrames) exempt = dc::Exemption::settling;
    }
    runs.ours.exempt.push_back(exempt);
    // Rows below the scan line of the last DAC write: 200-row frames from the next pixel row.
    const int tear = dc::tear_line(runs.facts, static_cast<size_t>(n));
    const size_t from = tear < 0 ? 0 : size_t(machine.lines_per_row == 1 ? tear / 2 + 1 : tear + 1);
    runs.torn += from != 0;
    runs.torn_rows = std::max(runs.torn_rows, from);
    const size_t rows = runs.ours_sequence.rows[i].size(), fewest = dc::kFewestComparedRows;
    if (from != 0 && from + fewest * rows / 200 > rows)
      runs.ours.exempt.back() = dc::Exemption::torn;
    runs.ours.compared_from.push_back(from);
    runs.ours.compared_hash.push_back(dc::rows_hash(runs.ours_sequence.rows[i], from));
  }
  for (int64_t t : runs.facts.mode_set_ns) {
    const long first = static_cast<long>(dc::frame_after(runs.facts, t));
    const auto at = std::lower_bound(runs.ours.numbers.begin(), runs.ours.numbers.end(), first);
    if (at != runs.ours.numbers.end())
      runs.ours.mode_set_starts.push_back(size_t(at - runs.ours.numbers.begin()));
  }
  if (!with_dosbox) return runs;
  std::vector<std::string> videos;
  for (const auto& entry : std::filesystem::directory_iterator(arguments.get("dosbox")))
    if (entry.is_directory() && entry.path().filename().string().rfind("video-", 0) == 0)
      videos.push_back(entry.path().string());
  std::sort(videos.begin(), videos.end());
  for (const std::string& video : videos) {
    dc::FrameSequence sequence = dc::read_frame_sequence(video, machine.theirs);
    const size_t count = sequence.hashes.size();
    for (size_t i = 0; i < count; ++i) {
      runs.theirs.hashes.push_back(sequence.hashes[i]);
      runs.theirs.rows.push_back(std::move(sequence.rows[i]));
      runs.theirs.settling.push_back(i < dc::kSettleFrames || i + dc::kSettleFrames >= count);
      runs.dosbox_paths.push_back(sequence.paths[i]);
    }
  }
  return runs;
}

// A run of ours whose timing never tears (--untorn, --untorn-trace): its frames as DOSBox shows
// them, numbered as our run numbers the same frames (found among ours below their tears).
struct Untorn {
  dc::TraceFacts facts;
  std::vector<long> own;  // its own frame numbers
  dc::UntornFrames frames;
};

Untorn read_untorn(const Arguments& arguments, const MachineType& machine, const Runs& runs) {
  Untorn untorn;
  dc::FrameSequence sequence = dc::read_frame_sequence(arguments.get("untorn"), machine.ours);
  untorn.facts = dc::read_trace_facts(arguments.get("untorn-trace"));
  show_as_dosbox(machine, untorn.facts, sequence);
  for (const std::string& path : sequence.paths) untorn.own.push_back(frame_number(path));
  const dc::DosboxFrames as_theirs{sequence.hashes, std::vector<bool>(sequence.hashes.size()),
                                   sequence.rows};
  untorn.frames.numbers =
      dc::numbers_as_ours(runs.ours, dc::find_frames(runs.ours, as_theirs), untorn.own);
  untorn.frames.hashes = sequence.hashes;
  return untorn;
}

// The longest stretch of DOSBox frames that are our frames one for one: the show loop.
std::pair<size_t, size_t> longest_one_for_one(const std::vector<int>& found) {
  std::pair<size_t, size_t> best{0, 0};
  size_t start = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i] == dc::kAbsent) {
      start = i + 1;
      continue;
    }
    if (i > start && found[i] != found[i - 1] + 1) start = i;
    if (i + 1 - start > best.second - best.first) best = {start, i + 1};
  }
  return best;
}

const MachineType& machine_of(const Arguments& arguments) {
  return arguments.has("vgaonly") ? kVgaOnly : kSvgaS3;
}

int frames(const Arguments& arguments) {
  const MachineType& machine = machine_of(arguments);
  const Runs runs = read_runs(arguments, machine);
  const bool one_for_one = arguments.has("one-for-one");
  const dc::FrameReport report = dc::compare_frames(runs.ours, runs.theirs, one_for_one);
  const auto [first, last] = longest_one_for_one(report.found);
  std::printf("mode 13h frames: %zu of ours, %zu of DOSBox\n", runs.ours.hashes.size(),
              runs.theirs.hashes.size());
  std::printf(
      "left out: %d settling after a mode set, %d during an unpaced DAC fade, %d torn with "
      "fewer than %zu rows below the tear\n",
      report.settling_skipped, report.fading_skipped, report.torn_skipped, dc::kFewestComparedRows);
  if (runs.wrapped)
    std::printf(
        "named difference: %d frames at Start Address 7FFFh compared as DOSBox's %s shows "
        "them (display address wrapped at 64 KB: the picture shifted right by 4 pixels "
        "above the split, where the contract has colour 0; the split at %s)\n",
        runs.wrapped, machine.name, machine.split);
  if (runs.torn)
    std::printf(
        "named difference: %d frames of ours torn by colour or video memory writes while they "
        "were drawn (DOSBox writes them in the blank), compared from the row below the last "
        "write (at most %zu rows left out)\n",
        runs.torn, runs.torn_rows);
  std::printf("longest stretch one for one: %zu frames (DOSBox %zu to %zu)\n", last - first, first,
              last ? last - 1 : 0);
  int failures = 0;
  if (arguments.has("screenshots")) {
    for (const auto& entry : std::filesystem::directory_iterator(arguments.get("screenshots"))) {
      if (entry.path().extension() != ".png") continue;
      const std::optional<dc::Picture> shot = dc::read_frame(entry.path().string(), machine.theirs);
      if (!shot) continue;
      const bool among = dc::among_ours(runs.ours, dc::row_hashes(*shot));
      std::printf("screenshot %s: %s\n", entry.path().filename().c_str(),
                  among ? "among our frames" : "NOT among our frames");
      failures += !among;
    }
  }
  for (const std::string& text : report.faults) std::printf("difference: %s\n", text.c_str());
  failures += static_cast<int>(report.faults.size());
  if (arguments.has("untorn")) {
    const Untorn untorn = read_untorn(arguments, machine, runs);
    const dc::UntornCheck check =
        dc::check_above_tears(runs.ours, runs.theirs, report.found, untorn.frames);
    std::printf(
        "rows above the tear: %zu DOSBox frames found at torn frames of ours compared whole "
        "with the frames of a run of ours that never tears (%zu frames), each found at most %ld "
        "frames from ours\n",
        check.checked, untorn.own.size(), check.apart);
    for (const std::string& text : check.faults) std::printf("difference: %s\n", text.c_str());
    failures += static_cast<int>(check.faults.size());
  }
  std::printf("%s\n", failures
                          ? "frames DIFFER"
                          : (one_for_one ? "frames match one for one" : "pictures match in order"));
  return failures ? 1 : 0;
}

// The most DOSBox frames after a jump of the search whose place among ours must be unique.
constexpr size_t kSureFrames = 70;

int key_time(const Arguments& arguments) {
  const Runs runs = read_runs(arguments, machine_of(arguments));
  const std::vector<int> found = dc::find_frames(runs.ours, runs.theirs);
  const dc::ShowEnd show = dc::end_of_show(runs.ours, runs.ours_sequence.rows, runs.theirs, found);
  const size_t end = show.end;
  if (end == found.size()) throw std::runtime_error("no DOSBox frame is among ours");
  // Each jump of the search ahead in ours, up to the end of DOSBox's show, must be to the only
  // place from the frame found before on where the stretch of DOSBox frames that follows it
  // (one for one or held) fits: a picture that repeats (a colour cycle, a frame torn so that
  // few rows are compared) would otherwise take the search to any of its places.
  long before = -1;
  for (size_t j = 0; j <= end; ++j) {
    if (found[j] == dc::kAbsent) continue;
    if (found[j] > before + 1) {
      size_t last = j;
      while (last + 1 <= end && last + 1 - j < kSureFrames && found[last + 1] != dc::kAbsent &&
             found[last + 1] - found[last] >= 0 && found[last + 1] - found[last] <= 1)
        ++last;
      const size_t places = dc::places_of(runs.ours, runs.theirs, found, j, last, before);
      if (places != 1) {
        std::fprintf(stderr,
                     "dosbox_compare: unsure of the key time: DOSBox frames %zu to %zu fit our "
                     "frames at %zu places after our frame %ld\n",
                     j, last, places,
                     before < 0 ? -1L : frame_number(runs.ours_sequence.paths[size_t(before)]));
        return 3;
      }
    }
    before = std::max<long>(before, found[j]);
  }
  const long frame = frame_number(runs.ours_sequence.paths[static_cast<size_t>(show.at)]);
  if (show.later)
    std::fprintf(stderr,
                 "dosbox_compare: DOSBox's frame %zu, its first after the show, already shows rows "
                 "of our frame %ld: the key came in the pass that drew that frame\n",
                 end + 1, frame);
  if (frame < 1 || static_cast<size_t>(frame) > runs.facts.frame_ns.size())
    throw std::runtime_error("our frame " + std::to_string(frame) + " is not in the trace");
  // Both shows test for a key after drawing, right after a retrace: a key half a frame before
  // the retrace that starts frame N is taken once frame N has been drawn (for zoomshow: in the
  // pass that showed it).
  const int64_t frame_ns = runs.facts.frame_ns[1] - runs.facts.frame_ns[0];
  const int64_t at_ns = runs.facts.frame_ns[static_cast<size_t>(frame - 1)] - frame_ns / 2;
  std::printf("%.3f\n", static_cast<double>(at_ns) / 1e6);
  return 0;
}

int same_time(const Arguments& arguments) {
  const MachineType& machine = machine_of(arguments);
  const Runs runs = read_runs(arguments, machine, false);
  const Untorn untorn = read_untorn(arguments, machine, runs);
  const int64_t at_ns = std::llround(std::stod(arguments.get("at")) * 1e6);
  const size_t n = dc::frame_after(runs.facts, at_ns);
  const long u = n < runs.facts.frame_ns.size()
                     ? dc::untorn_frame_of(untorn.frames.numbers, untorn.own, long(n))
                     : -1;
  if (u < 0 || size_t(u) >= untorn.facts.frame_ns.size())
    throw std::runtime_error("the untorn run has no frame at our frame " + std::to_string(n));
  const int64_t t_ns = untorn.facts.frame_ns[size_t(u)] - (runs.facts.frame_ns[n] - at_ns);
  std::printf("%.3f\n", static_cast<double>(t_ns) / 1e6);
  return 0;
}

int text_screen(const Arguments& arguments) {
  std::ifstream in(arguments.get("ours"));
  if (!in) throw std::runtime_error(arguments.get("ours") + ": cannot be read");
  const std::string ours{std::istreambuf_iterator<char>(in), {}};
  const dc::SavedScreen saved = dc::read_saved_screen(arguments.get("dosbox"));
  const std::string theirs = text::text_screen_ansi(saved.screen);
  // The screen may come from another reference PC (tools/bochs/run.sh saves the same layout).
  const std::string whose = arguments.has("theirs") ? arguments.get("theirs") : "DOSBox";
  std::printf("%s's text screen: mode %02Xh, cursor at row %d column %d\n", whose.c_str(),
              saved.mode, saved.cursor_row, saved.cursor_column);
  int failures = 0;
  const dc::Cursor cursor =
      dc::cursor_after(dc::read_trace_facts(arguments.get("trace")).printed_since_mode_set);
  if (cursor != dc::Cursor{saved.cursor_row, saved.cursor_column}) {
    std::printf(
        "difference: the text our run printed since its last mode set leaves the cursor "
        "at row %d column %d\n",
        cursor.row, cursor.column);
    ++failures;
  }
  if (saved.mode != 0x03) {
    std::printf("difference: %s ended in mode %02Xh, not 03h\n", whose.c_str(), saved.mode);
    ++failures;
  }
  std::istringstream our_lines(ours), their_lines(theirs);
  std::string a, b;
  for (int row = 0; row < 25; ++row) {
    std::getline(our_lines, a);
    std::getline(their_lines, b);
    if (a != b) {
      std::printf(
          "difference in row %d (characters and attributes):\n  ours:   %s\x1b[0m\n  %-7s %s"
          "\x1b[0m\n",
          row, a.c_str(), (whose + ":").c_str(), b.c_str());
      ++failures;
    }
  }
  std::printf("%s\n", failures ? "text screens DIFFER" : "text screens and cursor match");
  return failures ? 1 : 0;
}

// The sample is followed in windows of this many of its bytes: short enough that a rate a
// fraction of a percent off moves a window by less than a sample, long enough to be unmistakable.
constexpr size_t kWindowBytes = 300;

// The whole playbacks of the sample heard in a capture, printed; the number found.
size_t hear(const char* whose, const std::string& path, const std::vector<float>& sample,
            int64_t period_ns, double threshold) {
  const dc::Wave capture = dc::read_wave(path);
  const std::vector<float> held =
      dc::held_at_rate(sample, static_cast<double>(period_ns), capture.rate_hz);
  const size_t window =
      static_cast<size_t>(double(kWindowBytes) * double(period_ns) * capture.rate_hz / 1e9);
  const std::vector<dc::Playback> heard =
      dc::find_playbacks(capture.samples, held, window, threshold);
  const dc::Hearing best = dc::best_match(capture.samples, held);
  std::printf(
      "%s capture: %.2f s at %u Hz; the whole sample at once correlates at best %.3f (at "
      "%.3f s); in windows of %zu bytes:\n",
      whose, double(capture.samples.size()) / capture.rate_hz, capture.rate_hz, best.correlation,
      double(best.position) / capture.rate_hz, kWindowBytes);
  size_t whole = 0;
  for (const dc::Playback& playback : heard) {
    if (playback.whole)
      std::printf("  whole playback at %.3f s: every window at least %.3f, played %.3f %% %s\n",
                  double(playback.position) / capture.rate_hz, playback.worst,
                  std::abs(playback.rate - 1) * 100, playback.rate >= 1 ? "slow" : "fast");
    else
      std::printf("  playback cut short at %.3f s, heard for %.2f s\n",
                  double(playback.position) / capture.rate_hz,
                  double(playback.heard * window) / capture.rate_hz);
    whole += playback.whole;
  }
  return whole;
}

int sound(const Arguments& arguments) {
  const dc::Wave sample = dc::read_wave(arguments.get("sample"));
  const int64_t period_ns = dc::read_trace_facts(arguments.get("trace")).sample_period_ns;
  if (period_ns == 0) throw std::runtime_error("our run set no sample rate: no sound to look for");
  // Each window is looked for at a few lags, where a tonal sound correlates with much of itself:
  // a window is heard from 0.8 (DOSBox, which interpolates and filters: 0.96 and more).
  const double threshold = arguments.has("threshold") ? std::stod(arguments.get("threshold")) : 0.8;
  std::printf("the sample: %zu bytes held %lld ns each, %.2f s\n", sample.samples.size(),
              static_cast<long long>(period_ns),
              double(sample.samples.size()) * double(period_ns) / 1e9);
  const size_t theirs =
      hear("DOSBox's", arguments.get("capture"), sample.samples, period_ns, threshold);
  const size_t ours = hear("our", arguments.get("ours"), sample.samples, period_ns, threshold);
  const bool heard = theirs > 0 && theirs == ours;
  std::printf("%s\n", heard ? "the sample is heard as often as in our run"
                            : "the sample is NOT heard as in our run");
  return heard ? 0 : 1;
}

// A run of ours that played nothing: DOSBox's capture must hold only silence too.
int silence(const Arguments& arguments) {
  const dc::Wave capture = dc::read_wave(arguments.get("capture"));
  float peak = 0;
  for (float v : capture.samples) peak = std::max(peak, std::abs(v));
  std::printf("DOSBox's capture: %.2f s, peak %.2f (of 128)\n",
              double(capture.samples.size()) / capture.rate_hz, double(peak));
  std::printf("%s\n",
              peak == 0 ? "silent, as our run" : "NOT silent, where our run played nothing");
  return peak == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) throw std::invalid_argument("no command");
    const std::string command = argv[1];
    const Arguments arguments = parse(argc, argv);
    if (command == "frames") return frames(arguments);
    if (command == "key-time") return key_time(arguments);
    if (command == "same-time") return same_time(arguments);
    if (command == "text") return text_screen(arguments);
    if (command == "sound") return sound(arguments);
    if (command == "silence") return silence(arguments);
    throw std::invalid_argument("unknown command " + command);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "dosbox_compare: %s\n", e.what());
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dosbox_compare: %s\n", e.what());
    return 2;
  }
}
