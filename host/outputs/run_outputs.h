// What a run writes while it goes: the outputs (host/outputs/run_output.h) whose options are
// given. The same observer serves headless and window runs, so the two give the same files. The
// first output that cannot be written stops the run: every other output is then completed as at
// any end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/pc.h"
#include "host/options/options.h"
#include "host/outputs/run_output.h"

namespace host {

class RunOutputs : public emulator::PcObserver {
 public:
  explicit RunOutputs(const Options& options);

  // Checks that no two outputs name one file, creates the recording directory (not its
  // parents), checks that every screenshot can be created and creates the trace and WAV files;
  // false with errors() holding the first that cannot be.
  bool open();
  // From here on an output that cannot be written stops pc's run.
  void stop_on_error(emulator::Pc* pc) { stopped_pc_ = pc; }
  // Whether an output failed during the run, which stopped it.
  bool stopped_run() const { return stopped_run_; }
  // Finishes every file; false with errors() holding each output that could not be written,
  // and each screenshot whose frame was never displayed.
  bool close();
  // One line each, naming the file and the reason.
  const std::vector<std::string>& errors() const { return errors_; }

  // Whether anything here needs the pixels of the displayed frames.
  bool needs_frames() const;
  // Whether an output takes the sound (--wav, --video).
  bool needs_sound() const;
  // Whether an output takes the frames' colours (--screenshot, --video); --record writes the
  // colour numbers of a frame drawn with one palette as they are.
  bool needs_colours() const;

  void on_frame(const emulator::DisplayFrame& frame) override;
  void on_trace(const emulator::TraceEvent& event) override;
  void on_audio(const int16_t* samples, size_t count) override;

  // What observes the PC after the program's end, while its end screen stands: the video alone,
  // for --video-tail from the end. Null without --video.
  emulator::PcObserver* held_screen();
  // Runs the PC at the DOS prompt until the video holds the end screen for its whole tail (a
  // window may have shown part of it already). The tail's run when it did not reach its end
  // (a signal stopped it), so that the run ends as that says.
  std::optional<emulator::RunResult> hold_end_screen(emulator::Pc& pc);

 private:
  // Hands the display and sound after the program's end to the output that holds the end
  // screen, up to the end of its hold.
  class HeldScreen : public emulator::PcObserver {
   public:
    explicit HeldScreen(RunOutputs& outputs) : outputs_(outputs) {}
    void on_frame(const emulator::DisplayFrame& frame) override;
    void on_audio(const int16_t* samples, size_t count) override;

   private:
    RunOutputs& outputs_;
  };

  // Records the error and abandons what open() opened and created: false, for open() to return.
  bool fail_to_open(const std::string& error, size_t opened);
  // An output failed during the run (close() tells which): the run stops.
  void stop_run();

  std::vector<std::unique_ptr<RunOutput>> outputs_;  // those given, in the order they open
  RunOutput* holder_ = nullptr;                       // the one that holds the end screen
  HeldScreen held_screen_{*this};
  std::vector<std::string> created_;  // by open(), in order
  std::vector<std::string> errors_;
  emulator::Pc* stopped_pc_ = nullptr;
  bool stopped_run_ = false;
};

}  // namespace host
