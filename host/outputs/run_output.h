// One output of a run (the screenshots, the recording, the trace, the WAV, the video): made from
// the options when its option is given, opened before the run, fed as the run goes and closed at
// its end. Each output option of the option table (kind run_output) has one kind here, in the
// order the outputs are opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulator/pc.h"
#include "host/options/options.h"

namespace host {

class RunOutput {
 public:
  virtual ~RunOutput() = default;

  // The files it writes, each after its option, for the check that no two outputs share one.
  virtual void files(std::vector<std::pair<std::string, std::string>>&) const {}
  // Creates what it writes: "" or the fault, in one line. Each path it newly made goes into
  // created, so that a later output that cannot open has it removed again.
  virtual std::string open(std::vector<std::string>& created) = 0;
  // What it takes of the run: the pixels of the displayed frames (their colours as well, not
  // only the colour numbers and palette of a frame drawn with one palette), the sound.
  virtual bool takes_frames() const { return false; }
  virtual bool takes_colours() const { return false; }
  virtual bool takes_sound() const { return false; }

  // False when it can no longer be written, which stops the run; a fault that close() cannot
  // tell goes into errors at once.
  virtual bool on_frame(const emulator::DisplayFrame&, std::vector<std::string>&) { return true; }
  virtual bool on_trace(const emulator::TraceEvent&) { return true; }
  virtual bool on_audio(const int16_t*, size_t) { return true; }

  // Finishes the file, each fault into errors.
  virtual void close(std::vector<std::string>& errors) = 0;
  // Stops without finishing, when another output cannot be opened.
  virtual void abandon() {}

  // The video alone goes on after the program's end, while its end screen stands: until a
  // virtual time reckoned when the program has ended, taking the display and the sound.
  virtual bool holds_end_screen() const { return false; }
  virtual int64_t hold_until_ns() { return -1; }
  virtual bool on_held_frame(const emulator::DisplayFrame&) { return true; }
  virtual bool on_held_audio(const int16_t*, size_t) { return true; }
};

struct RunOutputKind {
  std::string_view option;  // its row in the option table
  std::unique_ptr<RunOutput> (*make)(const Options& options);
};

// Every kind of output, in the order they are opened (the recording's directory first, which a
// screenshot may go into).
std::span<const RunOutputKind> run_output_kinds();

}  // namespace host
