/*
 * Turns the emulator's frame, trace and audio callbacks into the output files named in the
 * options. open() comes first, since it creates the recorder and opens the files, then the
 * callbacks run, and close() ends the run. open() stops at the first failure, while close() goes
 * on through every output; both leave the earliest error in error_.
 */
#include "host/run_outputs.h"

#include <filesystem>
#include <system_error>

namespace host {

// Keeps a reference to options, which must therefore outlive this object.
RunOutputs::RunOutputs(const Options& options)
    : options_(options), screenshot_done_(options.screenshots.size(), false) {
  if (!options.trace_ports.empty()) {
    // One flag per 16-bit port number, so every listed port is a valid index.
    port_traced_.assign(0x10000, false);
    for (uint16_t port : options.trace_ports) port_traced_[port] = true;
  }
}

bool RunOutputs::open() {
  if (!options_.record_dir.empty()) {
    std::error_code failure;
    std::filesystem::create_directories(options_.record_dir, failure);
    if (failure) {
      error_ = "cannot create " + options_.record_dir + ": " + failure.message();
      return false;
    }
    recorder_ = std::make_unique<FrameRecorder>(options_.record_dir, options_.scanlines);
  }
  if (!options_.trace_file.empty() && !trace_.open(options_.trace_file)) {
    error_ = "cannot create " + options_.trace_file;
    return false;
  }
  if (!options_.wav_file.empty() && !wav_.open(options_.wav_file)) {
    error_ = "cannot create " + options_.wav_file;
    return false;
  }
  return true;
}

bool RunOutputs::close() {
  if (recorder_ && !recorder_->finish()) keep_first_error(recorder_->error());
  if (!trace_.close()) keep_first_error("cannot write " + options_.trace_file);
  if (!wav_.close()) keep_first_error("cannot write " + options_.wav_file);
  for (size_t i = 0; i < options_.screenshots.size(); ++i) {
    if (!screenshot_done_[i]) {
      keep_first_error("no screenshot " + options_.screenshots[i].file + ": frame " +
                       std::to_string(options_.screenshots[i].frame) + " was never displayed");
    }
  }
  return error_.empty();
}

bool RunOutputs::needs_frames() const {
  return !options_.screenshots.empty() || !options_.record_dir.empty();
}

void RunOutputs::keep_first_error(const std::string& message) {
  if (error_.empty()) error_ = message;
}

void RunOutputs::on_frame(const machine::DisplayFrame& frame) {
  for (size_t i = 0; i < options_.screenshots.size(); ++i) {
    const ScreenshotRequest& shot = options_.screenshots[i];
    if (shot.frame != frame.number) continue;
    if (!screenshot_writer_.write(shot.file, frame, options_.scanlines)) {
      keep_first_error(screenshot_writer_.error());
    }
    // Set even when the write failed: it records that the frame arrived, which is what close()
    // checks. The loop goes on because several requests may name the same frame.
    screenshot_done_[i] = true;
  }
  if (recorder_) recorder_->add(frame);
}

void RunOutputs::on_trace(const machine::TraceEvent& event) {
  const bool port_event =
      event.kind == machine::TraceKind::port_out || event.kind == machine::TraceKind::port_in;
  // Other kinds of event pass whatever ports are listed. With just 0x3C8 listed, a read of 0x3DA
  // is dropped here.
  if (port_event && !port_traced_.empty() && !port_traced_[event.port]) return;
  trace_.write(event);
}

void RunOutputs::on_audio(const int16_t* samples, size_t count) {
  wav_.write(samples, count);
}

}  // namespace host
