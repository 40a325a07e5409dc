// The emulated PC: 1 MiB of memory, the virtual clock, the devices on the port bus, and the
// BIOS and DOS services. Front-ends and tests build one, load a program image into it and run
// the program's entry point; the program reaches it only through the machine interface headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/core/timing_model.h"
#include "emulator/core/trace_event.h"
#include "emulator/pc_types.h"
#include "text/text_screen.h"

namespace emulator {

struct PcConfig {
  TimingModel timing;
  // Where the program image is loaded: a realistic place just above DOS and its drivers.
  uint16_t load_segment = 0x0A00;
  // What the user typed at the DOS prompt; shown on the text screen the program starts on.
  std::string program_name = "PROGRAM";
  SoundBlasterConfig sound_blaster;
  // Which trace kinds reach the observer (trace_bit of each); 0 writes none.
  uint32_t trace_mask = 0;
  // Whether the VGA composes the pixels of displayed frames (Vga::set_compose). A headless run
  // that captures no frame turns it off for speed; the display timing and on_frame still go on.
  bool compose_frames = true;
  // Whether composed frames carry their colours (DisplayFrame::rgb). A run that only records
  // turns it off: a frame drawn with one palette then comes as colour numbers and the palette.
  bool compose_colours = true;
  // Whether the sound output makes its 48 kHz samples for on_audio. A run that nothing hears
  // (headless, without a WAV or a video) turns it off for speed; the card plays, times and
  // interrupts exactly as before.
  bool produce_sound = true;
};

using text::TextScreen;

struct RunResult {
  RunOutcome outcome = RunOutcome::exited;
  int exit_code = 0;    // the program's own, when it exited
  int64_t end_ns = 0;   // virtual time at the end
  std::string message;  // what stopped the run, for anything but an exit
};

// What a front-end is told while a program runs. Every call comes from inside the run, on
// the thread that called Pc::run, in virtual-time order.
class PcObserver {
 public:
  virtual ~PcObserver() = default;
  virtual void on_frame(const DisplayFrame& frame) { (void)frame; }
  virtual void on_trace(const TraceEvent& event) { (void)event; }
  // The sound card's output, 48,000 16-bit mono samples a second, in order and without gaps.
  virtual void on_audio(const int16_t* samples, size_t count) { (void)samples, (void)count; }
};

class PcImpl;

class Pc {
 public:
  explicit Pc(PcConfig config);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Copies the program's initial image to load_segment:0000; the rest of image_size is zero.
  void load_image(const uint8_t* bytes, size_t byte_count, size_t image_size);

  // Runs entry until the program ends, a fault, the time limit or request_stop.
  RunResult run(void (*entry)());

  void set_observer(PcObserver* observer);
  void set_time_limit_ns(int64_t limit_ns);
  // Ends the run at the next machine operation, with RunOutcome::stopped.
  void request_stop();

  // Key events at a virtual time (now or later); a key held past the typematic delay repeats.
  // Events at time 0 are typed before the program starts and wait in the BIOS buffer.
  void press_key(PcKey key, int64_t at_ns);
  void release_key(PcKey key, int64_t at_ns);

  int64_t now_ns() const;
  bool in_text_mode() const;
  TextScreen text_screen() const;
  uint8_t* memory();  // the 1 MiB address space, for tests and loaders

  PcImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PcImpl> impl_;
};

// Binds a Pc to the machine interface's free functions outside Pc::run, so that a test can
// call a program's procedures (or the machine services) directly:
//
//   emulator::Pc pc(config);
//   pc.load_image(...);
//   emulator::PcSession session(pc);
//   scroll_step();   // in8, block_copy, int86 ... now act on pc
//
// A run end (exit, fault, time limit) inside such a call arrives as an emulator::RunEnd
// exception (emulator/board/run_end.h). Pc::run binds its PC the same way for the length of the
// run.
class PcSession {
 public:
  explicit PcSession(Pc& pc);
  explicit PcSession(PcImpl& pc);
  ~PcSession();
  PcSession(const PcSession&) = delete;
  PcSession& operator=(const PcSession&) = delete;

 private:
  PcImpl* previous_ = nullptr;
};

}  // namespace emulator
