// The outputs of a run, one class each over its writer, and their kinds in the order they open.
#include "host/outputs/run_output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/outputs/frame_recorder.h"
#include "host/outputs/png_writer.h"
#include "host/outputs/trace_writer.h"
#include "host/outputs/video/video_progress.h"
#include "host/outputs/video/video_writer.h"
#include "host/outputs/wav_writer.h"
#include "host/outputs/whole_file.h"
#include "host/content/output_path.h"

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
    digits_ = name_digits(options_);
    // An earlier recording's frames past this run's end would stand beside its own as if one.
    if (std::string fault = remove_earlier_frames(dir); !fault.empty()) return fault;
    return check_creatable(dir + "/" + std::string(size_t(digits_), '0') + ".png");
  }
  bool takes_frames() const override { return true; }
  // Its packers start with the first frame, when every output has opened.
  bool on_frame(const emulator::DisplayFrame& frame, std::vector<std::string>& errors) override {
    if (!recorder_) {
      recorder_ = std::make_unique<FrameRecorder>(options_.record_dir, options_.scanlines);
      recorder_->set_name_digits(digits_);
    }
    if (frame.number >= limit_of(digits_)) {
      // Only a run without a bound gets here: a longer name would sort before the others.
      if (!past_names_) {
        errors.push_back("--record " + options_.record_dir + ": frame " +
                         std::to_string(frame.number) + " would need a longer name than " +
                         std::string(size_t(digits_), '9') +
                         ".png and sort before it; give --max-time for names that hold it");
      }
      past_names_ = true;
      return false;
    }
    return recorder_->add(frame);
  }
  void close(std::vector<std::string>& errors) override {
    if (recorder_ && !recorder_->finish()) errors.push_back(recorder_->error());
  }

 private:
  static uint64_t limit_of(int digits) {
    uint64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return limit;
  }

  // Six digits, or as many as the last frame the run's bound allows needs.
  static int name_digits(const Options& options) {
    const int64_t bound_ns = time_limit_ns(options);
    if (bound_ns == emulator::kNever) return 6;
    // Frames a second of the faster mode: its dot clock over its dots a frame (800 or 900 x 449).
    const double rate = std::max(double(options.timing.mode13h_dot_clock_hz) / (800 * 449),
                                 double(options.timing.mode03h_dot_clock_hz) / (900 * 449));
    const auto most_frames = static_cast<uint64_t>(double(bound_ns) / 1e9 * rate) + 2;
    int digits = 6;
    while (most_frames >= limit_of(digits)) ++digits;
    return digits;
  }

  // Removes the frames (NNNNNN.png, of any number of digits) of an earlier recording in dir.
  static std::string remove_earlier_frames(const std::string& dir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      const size_t digits = name.find_first_not_of("0123456789");
      if (digits < 6 || name.compare(digits, std::string::npos, ".png") != 0) continue;
      if (!entry.is_regular_file(error) && !entry.is_symlink(error)) continue;
      // A frame made read-only is kept, as the writing of it would be refused.
      if (const int protection = content_tools::write_protection(entry.path()); protection != 0) {
        return "cannot create " + entry.path().string() + ": " + std::strerror(protection);
      }
      if (!std::filesystem::remove(entry.path(), error)) break;
    }
    if (error) return "cannot clear " + dir + " of an earlier recording: " + error.message();
    return "";
  }

  const Options& options_;
  std::unique_ptr<FrameRecorder> recorder_;
  int digits_ = 6;
  bool past_names_ = false;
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
