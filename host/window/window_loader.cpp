// run_window in the show executables: the window module (SDL2 and what it loads, some fifty
// libraries) is loaded only here, so that headless runs, exports and --help start without it.
#include <dlfcn.h>

#include <cstdio>

#include "host/run/run_setup.h"
#include "host/run/runtime_files.h"
#include "host/window/window.h"
#include "host/window/window_call.h"

namespace host {
namespace {

// Null until a runner is known, then used by every later run_window. The null is a constant
// initialiser, set before any dynamic one runs, so a runner that another file installs while its
// globals are built (as run_test.cpp does) is not overwritten.
WindowRunner g_runner = nullptr;

// The module's calls to the PC, made here, where the PC and the program's machine are.
class PcForWindow final : public WindowPc {
 public:
  explicit PcForWindow(emulator::Pc* pc) : pc_(pc) {}
  // Points the same object at another PC, so the WindowPc pointer the window already holds stays
  // good and its next calls reach the new run's PC.
  void reset(emulator::Pc* pc) { pc_ = pc; }
  emulator::RunResult run(void (*entry)()) override { return pc_->run(entry); }
  emulator::RunResult run_at_prompt() override { return pc_->run(wait_at_prompt); }
  void set_observer(emulator::PcObserver* observer) override { pc_->set_observer(observer); }
  void set_time_limit_ns(int64_t limit_ns) override { pc_->set_time_limit_ns(limit_ns); }
  void request_stop() override { pc_->request_stop(); }
  void press_key(emulator::PcKey key, int64_t at_ns) override { pc_->press_key(key, at_ns); }
  void release_key(emulator::PcKey key, int64_t at_ns) override { pc_->release_key(key, at_ns); }
  int64_t now_ns() const override { return pc_->now_ns(); }

 private:
  emulator::Pc* pc_;
};

class RestartsForWindow final : public WindowPcRestarts {
 public:
  RestartsForWindow(WindowRestarts& restarts, PcForWindow& pc) : restarts_(restarts), pc_(pc) {}
  bool restart_due() override { return restarts_.restart_due(); }
  // entry goes through by reference, so the window's loop gets the new entry straight from
  // restarts_. The window must be done with the old PC, its observer included, before this call:
  // after the reset no call reaches that PC. On null the adapter stays on the old PC.
  WindowPc* next_run(void (*&entry)()) override {
    emulator::Pc* next = restarts_.next_run(entry);
    if (next == nullptr) return nullptr;
    pc_.reset(next);
    return &pc_;
  }

 private:
  WindowRestarts& restarts_;
  PcForWindow& pc_;
};

// The module's runner, loaded once and kept to the process's end (SDL's threads may outlive a
// run); null after printing why it cannot be had.
WindowRunner load_runner(const char* program_name) {
  if (g_runner) return g_runner;
  const std::string module = find_module(kWindowModuleName);
  if (module.empty()) {
    std::fprintf(stderr, "%s: cannot open a window: the window module %s is not installed; use "
                 "--headless to run without one\n", program_name, kWindowModuleName);
    return nullptr;
  }
  // Looked at before dlopen, so that a fault found here is printed with the module's path.
  if (const std::string fault = module_file_fault(module); !fault.empty()) {
    std::fprintf(stderr, "%s: cannot open a window: the window module %s cannot be loaded (%s); "
                 "use --headless to run without one\n", program_name, module.c_str(),
                 fault.c_str());
    return nullptr;
  }
  // RTLD_NOW resolves the module's functions here, so a missing one is an error printed now and
  // not a crash during the show. RTLD_LOCAL keeps its symbols out of later lookups by other
  // libraries.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlsym is skipped on a null handle, which glibc takes as RTLD_DEFAULT: it would search the
  // whole process and replace the dlopen error.
  void* runner = handle == nullptr ? nullptr : ::dlsym(handle, kWindowRunnerName);
  if (runner == nullptr) {
    // Tells of whichever of the two calls failed. Reading it clears it, so it is read once and
    // kept.
    const char* reason = ::dlerror();
    std::fprintf(stderr, "%s: cannot open a window: the window module cannot be loaded (%s); "
                 "use --headless to run without one\n", program_name,
                 reason != nullptr ? reason : module.c_str());
    return nullptr;
  }
  // Kept only on success: after a failure the next call searches again.
  g_runner = reinterpret_cast<WindowRunner>(runner);
  return g_runner;
}

}  // namespace

// Takes effect from the next run_window; a null runner brings back the search for the module.
void use_window_runner(WindowRunner runner) {
  g_runner = runner;
}

std::optional<emulator::RunResult> run_window(emulator::Pc& pc, const machine::ProgramInfo& program,
                                             const WindowOptions& options,
                                             emulator::PcObserver* outputs,
                                             emulator::PcObserver* held_screen,
                                             WindowRestarts* restarts) {
  const WindowRunner runner = load_runner(program.name);
  if (runner == nullptr) return std::nullopt;
  // The adapters live on this stack frame and the call holds bare pointers to them, which is
  // enough because the runner returns only when the window's runs are over. window_pc comes first,
  // as window_restarts refers to it.
  PcForWindow window_pc(&pc);
  std::optional<RestartsForWindow> window_restarts;
  if (restarts) window_restarts.emplace(*restarts, window_pc);
  WindowCall call;
  call.pc = &window_pc;
  call.program = &program;
  call.options = &options;
  call.outputs = outputs;
  call.held_screen = held_screen;
  // Null tells the window to stop after one run.
  call.restarts = window_restarts ? &*window_restarts : nullptr;
  return runner(call);
}

}  // namespace host
