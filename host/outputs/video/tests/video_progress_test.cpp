/*
 * Checks the progress line's text by calling the formatting function directly with fixed figures,
 * so no terminal or clock is involved. One table varies the progress figures and the other the
 * name and width; each row's name is printed when its check fails.
 */
#include "host/outputs/video/video_progress.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct ProgressCase {
  const char* name;
  int64_t done_ns;
  // Nanoseconds, then whether they are an estimate. Zero leaves out the total and the time left,
  // and so does an estimate already passed, as 64 s done of about 63 s.
  VideoTotal total;
  uint64_t frames;
  // Zero leaves out the speed and the time left, both of which would need a division by it.
  double wall_s;
  const char* line;
};

// In the first case 12.3 s in 1.5 s gives 8.2x, 862 frames give 575 a second, and the remaining
// 47.7 s / 8.2 rounds to 6 s.
TEST(VideoProgress, TellsTimeDoneSpeedAndTimeLeft) {
  const ProgressCase cases[] = {
      {"with a bound: the time left at the speed so far", 12'300'000'000, {60'000'000'000, false},
       862, 1.5, "show.mp4: 12.3 s of 60.0 s, 575 frames/s, 8.2x real time, 6 s left"},
      {"without a bound: no total, no time left", 12'300'000'000, {0, false}, 862, 1.5,
       "show.mp4: 12.3 s, 575 frames/s, 8.2x real time"},
      {"slower than real time", 2'000'000'000, {10'000'000'000, false}, 140, 4.0,
       "show.mp4: 2.0 s of 10.0 s, 35 frames/s, 0.5x real time, 16 s left"},
      {"at the bound: nothing left", 60'000'000'000, {60'000'000'000, false}, 4205, 6.0,
       "show.mp4: 60.0 s of 60.0 s, 701 frames/s, 10.0x real time, 0 s left"},
      {"an estimate from the keys", 12'300'000'000, {63'000'000'000, true}, 862, 1.5,
       "show.mp4: 12.3 s of about 63.0 s, 575 frames/s, 8.2x real time, about 6 s left"},
      {"an estimate that the run outgrew", 64'000'000'000, {63'000'000'000, true}, 4485, 8.0,
       "show.mp4: 64.0 s, 561 frames/s, 8.0x real time"},
      {"before any wall time has passed", 0, {60'000'000'000, false}, 0, 0.0,
       "show.mp4: 0.0 s of 60.0 s"},
  };
  for (const ProgressCase& c : cases) {
    EXPECT_EQ(video_progress_text("show.mp4", c.done_ns, c.total, c.frames, c.wall_s), c.line)
        << c.name;
  }
}

struct WidthCase {
  const char* name;
  std::string file;
  int columns;
  std::string line;
};

// The line stays below the terminal's last column, where it would wrap and leave a row behind
// at each redraw: a long name loses its start, then the line its end.
TEST(VideoProgress, FitsTheTerminalsWidth) {
  // 78 bytes. On 80 columns 79 may be used; the figures take 56, the dots and the colon with its
  // space 5, which leaves the name's last 18: nine x and "/show.mp4".
  const std::string long_name = "/home/someone/videos/exports/" + std::string(40, 'x') + "/show.mp4";
  const WidthCase cases[] = {
      {"a short name on 80 columns", "show.mp4", 80,
       "show.mp4: 12.3 s of 60.0 s, 575 frames/s, 8.2x real time, 6 s left"},
      {"a long name on 80 columns", long_name, 80,
       "..." + std::string(9, 'x') +
           "/show.mp4: 12.3 s of 60.0 s, 575 frames/s, 8.2x real time, 6 s left"},
      // cut at the second byte of the last one
      {"a name of several-byte characters", "/\u00e9\u00e9\u00e9\u00e9/show.mp4", 72,
       ".../show.mp4: 12.3 s of 60.0 s, 575 frames/s, 8.2x real time, 6 s left"},
      {"narrower than the figures", long_name, 30, "12.3 s of 60.0 s, 575 frames/"},
      {"no width known", long_name, 0,
       long_name + ": 12.3 s of 60.0 s, 575 frames/s, 8.2x real time, 6 s left"},
  };
  for (const WidthCase& c : cases) {
    const std::string line =
        video_progress_text(c.file, 12'300'000'000, {60'000'000'000, false}, 862, 1.5, c.columns);
    EXPECT_EQ(line, c.line) << c.name;
    // Zero columns means no limit, so there is no width to hold the line to.
    if (c.columns > 0) {
      // Counted in bytes, which are never fewer than the characters.
      EXPECT_LT(line.size(), static_cast<size_t>(c.columns)) << c.name;
    }
  }
}

}  // namespace
}  // namespace host
