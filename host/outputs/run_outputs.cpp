/*
 * Fans one run out to the outputs whose options were given, calling them in the fixed order of
 * run_output_kinds(). Control goes from open() through the on_ callbacks to close(), and a failed
 * open() undoes itself through fail_to_open(). During the run, a callback that returns false leads
 * to stop_run(), while faults gather in errors_, whose emptiness decides what close() returns.
 * After the program's end, held_screen_ takes over as observer and feeds holder_ alone, so the
 * other outputs get no frames or sound of the tail.
 */
#include "host/outputs/run_outputs.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/options/option_table.h"
#include "host/outputs/whole_file.h"
#include "host/run/run_setup.h"

namespace host {
namespace {

bool given(const Options& options, std::string_view option) {
  for (const OptionRow& row : option_table()) {
    if (row.name == option) return row.given(options);
  }
  return false;
}

}  // namespace

RunOutputs::RunOutputs(const Options& options) {
  for (const RunOutputKind& kind : run_output_kinds()) {
    if (given(options, kind.option)) outputs_.push_back(kind.make(options));
  }
}

// opened counts the outputs whose open() was called, the failing one included, so abandon() must
// cope with a half-opened output. Paths are removed newest first: a trace file created inside a
// new recording directory goes before the directory, which can be removed only when empty.
bool RunOutputs::fail_to_open(const std::string& error, size_t opened) {
  errors_.push_back(error);
  for (size_t i = opened; i-- > 0;) outputs_[i]->abandon();
  // What was created a moment ago would be left behind empty.
  for (auto path = created_.rbegin(); path != created_.rend(); ++path) std::remove(path->c_str());
  return false;
}

bool RunOutputs::open() {
  // Two outputs on one file would mix into it or the later would take the earlier's place.
  std::vector<std::pair<std::string, std::string>> files;  // option and file
  for (const auto& output : outputs_) output->files(files);
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (names_same_file(files[i].second, files[j].second)) {
        // Nothing has been opened yet, hence 0: no output is abandoned and created_ is still
        // empty.
        return fail_to_open(files[j].first + " " + files[j].second + " and " + files[i].first +
                                " " + files[i].second + " name the same file",
                            0);
      }
    }
  }
  for (size_t i = 0; i < outputs_.size(); ++i) {
    const std::string failure = outputs_[i]->open(created_);
    if (!failure.empty()) return fail_to_open(failure, i + 1);
  }
  return true;
}

void RunOutputs::stop_run() {
  // Several outputs can fail, or one can fail repeatedly, before the run ends; the stop is
  // requested once.
  if (stopped_run_) return;
  stopped_run_ = true;
  if (stopped_pc_) stopped_pc_->request_stop();
}

bool RunOutputs::close() {
  for (const auto& output : outputs_) output->close(errors_);
  return errors_.empty();
}

bool RunOutputs::needs_frames() const {
  for (const auto& output : outputs_) {
    if (output->takes_frames()) return true;
  }
  return false;
}

bool RunOutputs::needs_colours() const {
  for (const auto& output : outputs_) {
    if (output->takes_colours()) return true;
  }
  return false;
}

bool RunOutputs::needs_sound() const {
  for (const auto& output : outputs_) {
    if (output->takes_sound()) return true;
  }
  return false;
}

void RunOutputs::on_frame(const emulator::DisplayFrame& frame) {
  for (const auto& output : outputs_) {
    // No early exit: the outputs after a failed one still get this frame, so their files stay
    // complete up to the stop.
    if (!output->on_frame(frame, errors_)) stop_run();
  }
}

void RunOutputs::on_trace(const emulator::TraceEvent& event) {
  for (const auto& output : outputs_) {
    if (!output->on_trace(event)) stop_run();
  }
}

void RunOutputs::on_audio(const int16_t* samples, size_t count) {
  for (const auto& output : outputs_) {
    if (!output->on_audio(samples, count)) stop_run();
  }
}

emulator::PcObserver* RunOutputs::held_screen() {
  if (!holder_) {
    for (const auto& output : outputs_) {
      if (output->holds_end_screen()) holder_ = output.get();
    }
  }
  return holder_ ? &held_screen_ : nullptr;
}

std::optional<emulator::RunResult> RunOutputs::hold_end_screen(emulator::Pc& pc) {
  // This call also sets holder_, which the next line dereferences.
  if (!held_screen()) return std::nullopt;
  const int64_t until = holder_->hold_until_ns();
  if (pc.now_ns() >= until) return std::nullopt;
  pc.set_observer(&held_screen_);
  pc.set_time_limit_ns(until);
  emulator::RunResult tail = pc.run(wait_at_prompt);
  // The held observer is only for the tail, so this object observes again whatever the outcome.
  pc.set_observer(this);
  if (tail.outcome != emulator::RunOutcome::stopped) return std::nullopt;
  return tail;
}

void RunOutputs::HeldScreen::on_frame(const emulator::DisplayFrame& frame) {
  if (!outputs_.holder_->on_held_frame(frame)) outputs_.stop_run();
}

void RunOutputs::HeldScreen::on_audio(const int16_t* samples, size_t count) {
  if (!outputs_.holder_->on_held_audio(samples, count)) outputs_.stop_run();
}

}  // namespace host
