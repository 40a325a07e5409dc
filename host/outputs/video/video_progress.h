// The progress line of a video export on a terminal: how much virtual time is done, the frames
// encoded a second, and the time left when the run has a bound. Silent when standard error is
// not a terminal, so that logs and pipes get no carriage returns.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace host {

// How long the run will be: known (a bound), about (from the keys), or not known (0).
struct VideoTotal {
  int64_t ns = 0;
  bool estimate = false;
};

struct Options;
// How long the export of a run with these options will be.
VideoTotal video_total(const Options& options);

// The line's text: "NAME: 12.3 s of 60.0 s, 812 frames/s, 11.6x real time, 4 s left", with
// "about" before an estimated total and time left, and without them when the total is not
// known or already passed.
// Within columns (0: no bound) it stays below the last column, where a terminal would wrap it
// and leave a row behind at each redraw: the name loses its start ("...ports/show.mp4"), then
// the line its end.
std::string video_progress_text(const std::string& name, int64_t done_ns, VideoTotal total,
                                uint64_t frames, double wall_seconds, int columns = 0);

class VideoProgress {
 public:
  VideoProgress(std::string name, VideoTotal total);
  // Redraws the line at most four times a second.
  void update(int64_t done_ns, uint64_t frames);
  // Clears the line.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::string name_;
  VideoTotal total_;
  bool shown_ = false;
  bool terminal_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace host
