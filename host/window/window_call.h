// What passes between a show executable and the window module (dosshows-window.so, which holds
// SDL2 and is loaded only for a window run). The module holds no emulated PC of its own: it
// reaches the executable's through WindowPc, whose calls run in the executable.
#pragma once

#include <cstdint>
#include <optional>

#include "emulator/pc.h"
#include "host/options/options.h"
#include "machine/program_info.h"

namespace host {

// The result's message for a window that its user closed during the show, the one stop that a
// watched show (--watch) ends with as it should: a window lost is told as without --watch.
constexpr const char* kWindowClosedMessage = "the window was closed during the show";

class WindowPc {
 public:
  virtual ~WindowPc() = default;
  virtual emulator::RunResult run(void (*entry)()) = 0;
  // The PC at the DOS prompt after the program's end, until a stop.
  virtual emulator::RunResult run_at_prompt() = 0;
  virtual void set_observer(emulator::PcObserver* observer) = 0;
  virtual void set_time_limit_ns(int64_t limit_ns) = 0;
  virtual void request_stop() = 0;
  virtual void press_key(emulator::PcKey key, int64_t at_ns) = 0;
  virtual void release_key(emulator::PcKey key, int64_t at_ns) = 0;
  virtual int64_t now_ns() const = 0;
};

// WindowRestarts (window.h) as the module sees it.
class WindowPcRestarts {
 public:
  virtual ~WindowPcRestarts() = default;
  virtual bool restart_due() = 0;
  virtual WindowPc* next_run(void (*&entry)()) = 0;
};

struct WindowCall {
  WindowPc* pc = nullptr;
  const machine::ProgramInfo* program = nullptr;
  const WindowOptions* options = nullptr;
  emulator::PcObserver* outputs = nullptr;
  emulator::PcObserver* held_screen = nullptr;
  WindowPcRestarts* restarts = nullptr;
};

// The window run itself (window.cpp), as run_window describes it.
std::optional<emulator::RunResult> run_window_call(const WindowCall& call);
using WindowRunner = std::optional<emulator::RunResult> (*)(const WindowCall& call);

inline constexpr char kWindowModuleName[] = "dosshows-window.so";
inline constexpr char kWindowRunnerName[] = "dosshows_run_window";

// A program linked with the window itself (its tests) runs it in-process instead of loading
// the module.
void use_window_runner(WindowRunner runner);

}  // namespace host
