// The outputs of a run, one class each over its writer, and their kinds in the order they open.
#include "host/outputs/run_output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/outputs/frame_recorder.h"
#include "host/outputs/png_writer.h"
#include "host/outputs/trace_writer.h"
#include "host/outputs/video/video_progress.h"
#include "host/outputs/video/video_writer.h"
#include "host/outputs/wav_writer.h"
#include "host/outputs/whole_file.h"

namespace host {
namespace {

bool exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// --screenshot: each requested frame as a PNG, and a fault for a frame never displayed.
class Screenshots final : public RunOutput {
 public:
  explicit Screenshots(const Options& options)
      : options_(options), done_(options.screenshots.size(), false) {}

  void files(std::vector<std::pair<std::string, std::string>>& out) const override {
    for (const ScreenshotRequest& shot : options_.screenshots)
      out.emplace_back("--screenshot", shot.file);
  }
  std::string open(std::vector<std::string>&) override {
    for (const ScreenshotRequest& shot : options_.screenshots) {
      const std::string failure = check_creatable(shot.file);
      if (!failure.empty()) return failure;
    }
    return "";
  }
  bool takes_frames() const override { return true; }
  bool takes_colours() const override { return true; }
  bool on_frame(const emulator::DisplayFrame& frame, std::vector<std::string>& errors) override {
    bool written = true;
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
      const ScreenshotRequest& shot = options_.screenshots[i];
      if (shot.frame != frame.number) continue;
      if (!writer_.write(shot.file, frame, options_.scanlines)) {
        errors.push_back(writer_.error());
        written = false;
      }
      done_[i] = true;
    }
    return written;
  }
  void close(std::vector<std::string>& errors) override {
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
      if (!done_[i]) {
        errors.push_back("no screenshot " + options_.screenshots[i].file + ": frame " +
                         std::to_string(options_.screenshots[i].frame) + " was never displayed");
      }
    }
  }

 private:
  const Options& options_;
  PngWriter writer_{PngPacking::small};
  std::vector<bool> done_;
};

// --record: every displayed frame into a directory.
class Recording final : public RunOutput {
 public:
  explicit Recording(const Options& options) : options_(options) {}

  // Only the directory itself: a mistyped parent should fail, not grow a tree of directories.
  std::string open(std::vector<std::string>& created) override {
    const std::string& dir = options_.record_dir;
    if (::mkdir(dir.c_str(), 0777) == 0) {
      created.push_back(dir);
    } else {
      const int error = errno;
      struct stat status;
      if (error != EEXIST || ::stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return "cannot create " + dir + ": " + std::strerror(error == EEXIST ? ENOTDIR : error);
      }
    }
    return check_creatable(dir + "/000000.png");
  }
  bool takes_frames() const override { return true; }
  // Its packers start with the first frame, when every output has opened.
  bool on_frame(const emulator::DisplayFrame& frame, std::vector<std::string>&) override {
    if (!recorder_)
      recorder_ = std::make_unique<FrameRecorder>(options_.record_dir, options_.scanlines);
    return recorder_->add(frame);
  }
  void close(std::vector<std::string>& errors) override {
    if (recorder_ && !recorder_->finish()) errors.push_back(recorder_->error());
  }

 private:
  const Options& options_;
  std::unique_ptr<FrameRecorder> recorder_;
};

// --trace: the machine's events as JSON Lines, of the ports asked for.
class Trace final : public RunOutput {
 public:
  explicit Trace(const Options& options) : options_(options) {
    if (!options.trace_ports.empty()) {
      port_traced_.assign(0x10000, false);
      for (uint16_t port : options.trace_ports) port_traced_[port] = true;
    }
  }

  void files(std::vector<std::pair<std::string, std::string>>& out) const override {
    out.emplace_back("--trace", options_.trace_file);
  }
  std::string open(std::vector<std::string>& created) override {
    const bool existed = exists(options_.trace_file);
    if (!trace_.open(options_.trace_file)) return trace_.error();
    if (!existed) created.push_back(options_.trace_file);
    return "";
  }
  bool on_trace(const emulator::TraceEvent& event) override {
    const bool port_event =
        event.kind == emulator::TraceKind::port_out || event.kind == emulator::TraceKind::port_in;
    if (port_event && !port_traced_.empty() && !port_traced_[event.port]) return true;
    return trace_.write(event);
  }
  void close(std::vector<std::string>& errors) override {
    if (!trace_.close()) errors.push_back(trace_.error());
  }
  void abandon() override { trace_.close(); }

 private:
  const Options& options_;
  TraceWriter trace_;
  std::vector<bool> port_traced_;  // by port number; empty when every port is traced
};

// --wav: the sound card's output.
class Wav final : public RunOutput {
 public:
  explicit Wav(const Options& options) : options_(options) {}

  void files(std::vector<std::pair<std::string, std::string>>& out) const override {
    out.emplace_back("--wav", options_.wav_file);
  }
  std::string open(std::vector<std::string>& created) override {
    const bool existed = exists(options_.wav_file);
    if (!wav_.open(options_.wav_file)) return wav_.error();
    if (!existed) created.push_back(options_.wav_file);
    return "";
  }
  bool takes_sound() const override { return true; }
  bool on_audio(const int16_t* samples, size_t count) override {
    return wav_.write(samples, count);
  }
  void close(std::vector<std::string>& errors) override {
    if (!wav_.close()) errors.push_back(wav_.error());
  }
  void abandon() override { wav_.close(); }

 private:
  const Options& options_;
  WavWriter wav_;
};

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

// --video: frames and sound into one file, with a progress line, holding the end screen for
// --video-tail after the program's end.
class Video final : public RunOutput {
 public:
  explicit Video(const Options& options) : options_(options) {}

  void files(std::vector<std::pair<std::string, std::string>>& out) const override {
    out.emplace_back("--video", options_.video_file);
  }
  std::string open(std::vector<std::string>&) override {
    VideoSettings settings;
    settings.path = options_.video_file;
    settings.height = options_.video_height;
    settings.scanlines = options_.scanlines;
    settings.rate = options_.video_rate;
    settings.speed = options_.video_speed;
    settings.graphics_dot_clock_hz = options_.timing.mode13h_dot_clock_hz;
    settings.text_dot_clock_hz = options_.timing.mode03h_dot_clock_hz;
    video_ = std::make_unique<VideoWriter>();
    if (!video_->open(settings)) return video_->error();
    progress_ = std::make_unique<VideoProgress>(options_.video_file, video_total(options_));
    return "";
  }
  bool takes_frames() const override { return true; }
  bool takes_colours() const override { return true; }
  bool takes_sound() const override { return true; }
  bool on_frame(const emulator::DisplayFrame& frame, std::vector<std::string>&) override {
    const bool added = video_->add_frame(frame);
    progress_->update(frame.t_ns, video_->frame_count());
    return added;
  }
  bool on_audio(const int16_t* samples, size_t count) override {
    samples_ += count;
    return video_->add_audio(samples, count);
  }
  void close(std::vector<std::string>& errors) override {
    if (progress_) progress_->finish();
    if (video_ && !video_->finish()) errors.push_back(video_->error());
  }
  void abandon() override { video_.reset(); }  // removes its unfinished file

  bool holds_end_screen() const override { return true; }
  // Reckoned from the sound so far: the run's sound ends exactly at the program's end.
  int64_t hold_until_ns() override {
    if (until_ns_ < 0) {
      const auto samples = static_cast<int64_t>(samples_);
      until_ns_ = samples * 1'000'000'000 / kWavSampleRateHz + options_.video_tail_ns;
    }
    return until_ns_;
  }
  bool on_held_frame(const emulator::DisplayFrame& frame) override {
    if (frame.t_ns >= hold_until_ns()) return true;
    std::vector<std::string> unused;
    return on_frame(frame, unused);
  }
  bool on_held_audio(const int16_t* samples, size_t count) override {
    const auto until_samples =
        static_cast<uint64_t>(hold_until_ns() / 1000 * kWavSampleRateHz / 1'000'000);
    if (samples_ >= until_samples) return true;
    count = std::min<uint64_t>(count, until_samples - samples_);
    return on_audio(samples, count);
  }

 private:
  const Options& options_;
  std::unique_ptr<VideoWriter> video_;
  std::unique_ptr<VideoProgress> progress_;
  uint64_t samples_ = 0;  // taken so far
  int64_t until_ns_ = -1;
};

template <typename Output>
std::unique_ptr<RunOutput> make(const Options& options) {
  return std::make_unique<Output>(options);
}

constexpr RunOutputKind kKinds[] = {
    {"--record", make<Recording>}, {"--screenshot", make<Screenshots>},
    {"--trace", make<Trace>},      {"--wav", make<Wav>},
    {"--video", make<Video>},
};

}  // namespace

std::span<const RunOutputKind> run_output_kinds() {
  return kKinds;
}

}  // namespace host
