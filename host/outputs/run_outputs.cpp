#include "host/outputs/run_outputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/run/run_setup.h"
#include "host/outputs/whole_file.h"

namespace host {
namespace {

bool exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// Whether two paths name one file, however they are spelled (./a and a, through a symbolic
// link, a hard link of an existing file).
bool same_file(const std::string& a, const std::string& b) {
  struct stat status_a, status_b;
  if (::stat(a.c_str(), &status_a) == 0 && ::stat(b.c_str(), &status_b) == 0) {
    return status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino;
  }
  std::error_code error;
  const auto canonical_a = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
  const auto canonical_b = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
  return canonical_a == canonical_b;
}

// Two outputs on one file would mix into it or the later would take the earlier's place.
std::string shared_file(const Options& options) {
  std::vector<std::pair<std::string, std::string>> outputs;  // option and file
  for (const ScreenshotRequest& shot : options.screenshots) outputs.emplace_back("--screenshot", shot.file);
  if (!options.trace_file.empty()) outputs.emplace_back("--trace", options.trace_file);
  if (!options.wav_file.empty()) outputs.emplace_back("--wav", options.wav_file);
  if (!options.video_file.empty()) outputs.emplace_back("--video", options.video_file);
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (same_file(outputs[i].second, outputs[j].second)) {
        return outputs[j].first + " " + outputs[j].second + " and " + outputs[i].first + " " +
               outputs[i].second + " name the same file";
      }
    }
  }
  return {};
}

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

}  // namespace

RunOutputs::RunOutputs(const Options& options)
    : options_(options), screenshot_done_(options.screenshots.size(), false) {
  if (!options.trace_ports.empty()) {
    port_traced_.assign(0x10000, false);
    for (uint16_t port : options.trace_ports) port_traced_[port] = true;
  }
}

// Only the directory itself: a mistyped parent should fail, not grow a tree of directories.
std::string RunOutputs::create_record_dir() {
  const std::string& dir = options_.record_dir;
  if (::mkdir(dir.c_str(), 0777) == 0) {
    created_.push_back(dir);
  } else {
    const int error = errno;
    struct stat status;
    if (error != EEXIST || ::stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return "cannot create " + dir + ": " + std::strerror(error == EEXIST ? ENOTDIR : error);
    }
  }
  return check_creatable(dir + "/000000.png");
}

bool RunOutputs::fail_to_open(const std::string& error) {
  errors_.push_back(error);
  trace_.close();
  wav_.close();
  video_.reset();  // removes its unfinished file
  // What was created a moment ago would be left behind empty.
  for (auto path = created_.rbegin(); path != created_.rend(); ++path) std::remove(path->c_str());
  return false;
}

bool RunOutputs::open() {
  if (const std::string shared = shared_file(options_); !shared.empty()) {
    return fail_to_open(shared);
  }
  // First the directory, which a screenshot may go into.
  if (!options_.record_dir.empty()) {
    const std::string failure = create_record_dir();
    if (!failure.empty()) return fail_to_open(failure);
  }
  for (const ScreenshotRequest& shot : options_.screenshots) {
    const std::string failure = check_creatable(shot.file);
    if (!failure.empty()) return fail_to_open(failure);
  }
  if (!options_.trace_file.empty()) {
    const bool existed = exists(options_.trace_file);
    if (!trace_.open(options_.trace_file)) return fail_to_open(trace_.error());
    if (!existed) created_.push_back(options_.trace_file);
  }
  if (!options_.wav_file.empty()) {
    const bool existed = exists(options_.wav_file);
    if (!wav_.open(options_.wav_file)) return fail_to_open(wav_.error());
    if (!existed) created_.push_back(options_.wav_file);
  }
  if (!options_.video_file.empty()) {
    VideoSettings settings;
    settings.path = options_.video_file;
    settings.height = options_.video_height;
    settings.scanlines = options_.scanlines;
    settings.rate = options_.video_rate;
    settings.graphics_dot_clock_hz = options_.timing.mode13h_dot_clock_hz;
    settings.text_dot_clock_hz = options_.timing.mode03h_dot_clock_hz;
    video_ = std::make_unique<VideoWriter>();
    if (!video_->open(settings)) return fail_to_open(video_->error());
    progress_ = std::make_unique<VideoProgress>(options_.video_file, video_total(options_));
  }
  if (!options_.record_dir.empty()) {
    recorder_ = std::make_unique<FrameRecorder>(options_.record_dir, options_.scanlines);
  }
  return true;
}

void RunOutputs::stop_run() {
  if (stopped_run_) return;
  stopped_run_ = true;
  if (stopped_pc_) stopped_pc_->request_stop();
}

bool RunOutputs::close() {
  if (recorder_ && !recorder_->finish()) errors_.push_back(recorder_->error());
  if (!trace_.close()) errors_.push_back(trace_.error());
  if (!wav_.close()) errors_.push_back(wav_.error());
  if (progress_) progress_->finish();
  if (video_ && !video_->finish()) errors_.push_back(video_->error());
  for (size_t i = 0; i < options_.screenshots.size(); ++i) {
    if (!screenshot_done_[i]) {
      errors_.push_back("no screenshot " + options_.screenshots[i].file + ": frame " +
                        std::to_string(options_.screenshots[i].frame) + " was never displayed");
    }
  }
  return errors_.empty();
}

bool RunOutputs::needs_frames() const {
  return !options_.screenshots.empty() || !options_.record_dir.empty() ||
         !options_.video_file.empty();
}

bool RunOutputs::needs_sound() const {
  return !options_.wav_file.empty() || !options_.video_file.empty();
}

void RunOutputs::on_frame(const emulator::DisplayFrame& frame) {
  for (size_t i = 0; i < options_.screenshots.size(); ++i) {
    const ScreenshotRequest& shot = options_.screenshots[i];
    if (shot.frame != frame.number) continue;
    if (!screenshot_writer_.write(shot.file, frame, options_.scanlines)) {
      errors_.push_back(screenshot_writer_.error());
      stop_run();
    }
    screenshot_done_[i] = true;
  }
  if (recorder_ && !recorder_->add(frame)) stop_run();
  if (video_) {
    if (!video_->add_frame(frame)) stop_run();
    progress_->update(frame.t_ns, video_->frame_count());
  }
}

void RunOutputs::on_trace(const emulator::TraceEvent& event) {
  const bool port_event =
      event.kind == emulator::TraceKind::port_out || event.kind == emulator::TraceKind::port_in;
  if (port_event && !port_traced_.empty() && !port_traced_[event.port]) return;
  if (!trace_.write(event)) stop_run();
}

void RunOutputs::on_audio(const int16_t* samples, size_t count) {
  if (!wav_.write(samples, count)) stop_run();
  if (video_ && !video_->add_audio(samples, count)) stop_run();
  audio_samples_ += count;
}

emulator::PcObserver* RunOutputs::held_screen() {
  return video_ ? &held_screen_ : nullptr;
}

void RunOutputs::hold_end_screen(emulator::Pc& pc) {
  if (!video_) return;
  const int64_t until = held_screen_.until_ns();
  if (pc.now_ns() >= until) return;
  pc.set_observer(&held_screen_);
  pc.set_time_limit_ns(until);
  pc.run(wait_at_prompt);
  pc.set_observer(this);
}

int64_t RunOutputs::HeldScreen::until_ns() {
  if (until_ns_ < 0) {
    const auto samples = static_cast<int64_t>(outputs_.audio_samples_);
    until_ns_ = samples * 1'000'000'000 / kWavSampleRateHz + outputs_.options_.video_tail_ns;
  }
  return until_ns_;
}

void RunOutputs::HeldScreen::on_frame(const emulator::DisplayFrame& frame) {
  if (frame.t_ns >= until_ns()) return;
  if (!outputs_.video_->add_frame(frame)) outputs_.stop_run();
  outputs_.progress_->update(frame.t_ns, outputs_.video_->frame_count());
}

void RunOutputs::HeldScreen::on_audio(const int16_t* samples, size_t count) {
  const auto until_samples = static_cast<uint64_t>(until_ns() / 1000 * kWavSampleRateHz / 1'000'000);
  if (outputs_.audio_samples_ >= until_samples) return;
  count = std::min<uint64_t>(count, until_samples - outputs_.audio_samples_);
  if (!outputs_.video_->add_audio(samples, count)) outputs_.stop_run();
  outputs_.audio_samples_ += count;
}

}  // namespace host
