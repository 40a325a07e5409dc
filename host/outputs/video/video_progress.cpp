#include "host/outputs/video/video_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "host/options/options.h"

namespace host {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

// "NAME: FIGURES" in fewer than columns bytes (a character takes at least one).
std::string fit(const std::string& name, const std::string& figures, int columns) {
  std::string line = name + ": " + figures;
  if (columns <= 0 || line.size() < static_cast<size_t>(columns)) return line;
  const size_t room = static_cast<size_t>(columns) - 1;
  const std::string ellipsis = "...";
  const size_t fixed = ellipsis.size() + 2 + figures.size();
  if (room > fixed) {
    size_t from = name.size() - (room - fixed);
    // Not inside a character of several bytes.
    while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
    return ellipsis + name.substr(from) + ": " + figures;
  }
  return figures.substr(0, room);
}

}  // namespace

// How long the export will be: the --max-time bound, or, when a key after the start ends the
// show earlier, about that key's time and the tail (the show's own ending takes a little more).
VideoTotal video_total(const Options& options) {
  int64_t last_key_ns = 0;
  for (const ScheduledKey& key : options.keys) last_key_ns = std::max(last_key_ns, key.at_ns);
  const int64_t by_keys = last_key_ns + options.video_tail_ns;
  if (last_key_ns > 0 && (!options.max_time_given || by_keys < options.max_time_ns)) {
    return {by_keys, true};
  }
  return {options.max_time_given ? options.max_time_ns : 0, false};
}

std::string video_progress_text(const std::string& name, int64_t done_ns, VideoTotal total,
                                uint64_t frames, double wall_seconds, int columns) {
  const double done_s = static_cast<double>(done_ns) / 1e9;
  // An estimate that the run has outgrown says nothing any more.
  const bool total_known = total.ns > 0 && !(total.estimate && done_ns > total.ns);
  const char* about = total.estimate ? "about " : "";
  char text[160];
  std::string line;
  std::snprintf(text, sizeof text, "%.1f s", done_s);
  line += text;
  if (total_known) {
    std::snprintf(text, sizeof text, " of %s%.1f s", about, static_cast<double>(total.ns) / 1e9);
    line += text;
  }
  if (wall_seconds > 0) {
    const double speed = done_s / wall_seconds;
    std::snprintf(text, sizeof text, ", %.0f frames/s, %.1fx real time",
                  static_cast<double>(frames) / wall_seconds, speed);
    line += text;
    if (total_known && speed > 0) {
      const double left_s = (static_cast<double>(total.ns) / 1e9 - done_s) / speed;
      std::snprintf(text, sizeof text, ", %s%.0f s left", about, left_s > 0 ? left_s : 0.0);
      line += text;
    }
  }
  return fit(name, line, columns);
}

VideoProgress::VideoProgress(std::string name, VideoTotal total)
    : name_(std::move(name)),
      total_(total),
      terminal_(isatty(STDERR_FILENO) != 0),
      start_(Clock::now()),
      last_(start_) {}

void VideoProgress::update(int64_t done_ns, uint64_t frames) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (now - last_ < kRedrawInterval) return;
  last_ = now;
  const double wall = std::chrono::duration<double>(now - start_).count();
  winsize size{};
  const int columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  // Back to the start of the line, the text, and the rest of any longer line before it cleared.
  std::fprintf(stderr, "\r%s\033[K",
               video_progress_text(name_, done_ns, total_, frames, wall, columns).c_str());
  std::fflush(stderr);
  shown_ = true;
}

void VideoProgress::finish() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace host
