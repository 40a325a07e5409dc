#include "host/window/window_call.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host/window/sdl_audio.h"
#include "host/window/sdl_keymap.h"
#include "host/run/frame_pacer.h"
#include "host/window/presenter.h"
#include "host/window/x11_loss.h"

namespace host {
namespace {

int64_t wall_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleep_until_wall_ns(int64_t deadline_ns) {
  std::this_thread::sleep_until(
      std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline_ns)));
}

bool try_video_driver(const char* driver) {
  // Over an empty SDL_VIDEODRIVER, which SDL would read as "any driver".
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// SDL's drivers that draw into memory only: a window there is one that nobody sees.
bool shows_nothing(const char* driver) {
  return driver &&
         (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

// Starts SDL's video on a display that can be seen: X11 or Wayland where the environment points
// at one, else the console's own graphics (KMSDRM), never SDL's invisible off-screen window;
// SDL_VIDEODRIVER, when set and not empty, chooses instead (but not a driver that shows
// nothing). Returns why no display could be had, or nothing.
std::optional<std::string> start_video() {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return std::string("SDL_VIDEODRIVER=") + chosen + ": " + SDL_GetError();
    }
    if (!shows_nothing(SDL_GetCurrentVideoDriver())) return std::nullopt;
    const std::string why = std::string("SDL_VIDEODRIVER=") + chosen + ": SDL's " +
                            SDL_GetCurrentVideoDriver() + " driver shows no window";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return why;
  }
  std::string why;
  const char* x_display = SDL_getenv("DISPLAY");
  if (x_display) {
    if (try_video_driver("x11")) return std::nullopt;
    why = std::string("the X display \"") + x_display + "\" cannot be reached";
  }
  if (const char* wayland = SDL_getenv("WAYLAND_DISPLAY")) {
    // Wayland's library says itself, on stderr, when it cannot find where the display is.
    if (wayland[0] != '/' && !SDL_getenv("XDG_RUNTIME_DIR")) {
      why += std::string(why.empty() ? "" : "; ") + "the Wayland display \"" + wayland +
             "\" needs XDG_RUNTIME_DIR, which is not set";
    } else {
      if (try_video_driver("wayland")) return std::nullopt;
      why += std::string(why.empty() ? "" : "; ") + "the Wayland display \"" + wayland +
             "\" cannot be reached";
    }
  }
  if (try_video_driver("KMSDRM")) return std::nullopt;
  if (why.empty()) {
    why = "no display: DISPLAY and WAYLAND_DISPLAY are not set and the console has no graphics";
  }
  return why;
}

bool is_fullscreen_hotkey(const SDL_KeyboardEvent& key) {
  const bool enter =
      key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

// Sits between the running PC and the host: paces the run to the wall clock, shows the frames,
// plays the sound and turns host keys into PC keys, handing everything on to the outputs.
class WindowRun final : public emulator::PcObserver {
 public:
  WindowRun(WindowPc& pc, SDL_Window* window, WindowPresenter& presenter, SdlAudio& audio,
            const X11Loss& loss, emulator::PcObserver* outputs, WindowPcRestarts* restarts)
      : pc_(pc),
        window_(window),
        presenter_(presenter),
        audio_(audio),
        loss_(loss),
        outputs_(outputs),
        restarts_(restarts) {}

  void on_frame(const emulator::DisplayFrame& frame) override {
    if (outputs_) outputs_->on_frame(frame);
    audio_.start();
    if (audio_.take_ran_dry()) pacer_.restart();
    const int64_t deadline =
        pacer_.deadline_ns(frame.t_ns, wall_now_ns(), audio_.take_queue_level_ns());
    sleep_until_wall_ns(deadline);
    if (lost_) return;
    presenter_.present(frame);
    if (!loss_.connection_lost()) poll_events();
    // The window or the display went: the run ends as when the window is closed.
    if (!loss_.what().empty()) {
      lost_ = true;
      pc_.request_stop();
    } else if (restarts_ && !closed_ && !restarting_ && restarts_->restart_due()) {
      restarting_ = true;
      pc_.request_stop();
    }
  }
  void on_trace(const emulator::TraceEvent& event) override {
    if (outputs_) outputs_->on_trace(event);
  }
  void on_audio(const int16_t* samples, size_t count) override {
    if (outputs_) outputs_->on_audio(samples, count);
    audio_.queue(samples, count);
  }

  // After the program's end only the window is served, and what observes the held screen: the
  // outputs hold the run as it was.
  void hold_final_screen(emulator::PcObserver* held_screen) {
    outputs_ = held_screen;
    keys_to_pc_ = false;
  }

  bool closed() const { return closed_; }
  bool lost() const { return lost_; }
  bool restarting() const { return restarting_; }

 private:
  void poll_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        close();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) close();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all_keys();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          presenter_.redraw();
        }
        break;
      case SDL_KEYDOWN:
        key_down(event.key);
        break;
      case SDL_KEYUP:
        key_up(event.key);
        break;
      default:
        break;
    }
  }

  void close() {
    closed_ = true;
    pc_.request_stop();
  }

  void key_down(const SDL_KeyboardEvent& key) {
    // The PC keyboard repeats a held key itself, from the press and the release.
    if (key.repeat) return;
    const SDL_Scancode scancode = key.keysym.scancode;
    if (is_fullscreen_hotkey(key)) {
      const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      hotkey_held_[scancode] = true;
      return;
    }
    if (!keys_to_pc_) {
      // Any key but a lone modifier, which may be the start of a host hotkey.
      if (scancode < SDL_SCANCODE_LCTRL || scancode > SDL_SCANCODE_RGUI) pc_.request_stop();
      return;
    }
    const auto pc_key = pc_key_for(scancode);
    if (!pc_key || held_[scancode]) return;
    held_[scancode] = true;
    pc_.press_key(*pc_key, pc_.now_ns());
  }

  void key_up(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (hotkey_held_[scancode]) {
      hotkey_held_[scancode] = false;
      return;
    }
    release(scancode);
  }

  void release(SDL_Scancode scancode) {
    if (!held_[scancode]) return;
    held_[scancode] = false;
    if (const auto pc_key = pc_key_for(scancode)) pc_.release_key(*pc_key, pc_.now_ns());
  }

  // A key let go while another window had the focus must not repeat on the PC for ever.
  void release_all_keys() {
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) release(static_cast<SDL_Scancode>(s));
  }

  WindowPc& pc_;
  SDL_Window* window_;
  WindowPresenter& presenter_;
  SdlAudio& audio_;
  const X11Loss& loss_;
  emulator::PcObserver* outputs_;
  WindowPcRestarts* restarts_;
  FramePacer pacer_{kFirmPacing};
  bool keys_to_pc_ = true;
  bool held_[SDL_NUM_SCANCODES] = {};
  bool hotkey_held_[SDL_NUM_SCANCODES] = {};
  bool closed_ = false;
  bool lost_ = false;
  bool restarting_ = false;
};

// What to do without a window: --headless, but not for a watched show, which lives in one.
const char* no_window_hint(const WindowPcRestarts* restarts) {
  return restarts ? "--watch needs one" : "use --headless to run without one";
}

// The window's part of run_window, between the start and the end of SDL's video.
std::optional<emulator::RunResult> run_in_window(WindowPc& pc,
                                                 const machine::ProgramInfo& program,
                                                 const WindowOptions& options,
                                                 emulator::PcObserver* outputs,
                                                 emulator::PcObserver* held_screen,
                                                 WindowPcRestarts* restarts, X11Loss& loss) {
  const int scale = options.scale > 0 ? options.scale : 1;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The sound device is opened beside the first frame, not before it.
  SdlAudio audio(program.name, kFirmPacing.audio_target_ns);
  SDL_Window* window = SDL_CreateWindow(program.name, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
  if (window) loss.watch_window(window);
  std::optional<emulator::RunResult> result;
  auto presenter = std::make_unique<WindowPresenter>();
  if (!window || !presenter->open(window)) {
    std::fprintf(stderr, "%s: cannot open a window (%s); %s\n", program.name, SDL_GetError(),
                 no_window_hint(restarts));
  } else {
    WindowPc* current = &pc;
    for (void (*entry)() = program.entry;;) {
      WindowRun run(*current, window, *presenter, audio, loss, outputs, restarts);
      current->set_observer(&run);
      result = current->run(entry);
      bool again = run.restarting();
      if (result->outcome == emulator::RunOutcome::stopped && (run.closed() || run.lost())) {
        result->message = run.lost() ? loss.what() : kWindowClosedMessage;
      } else if (result->outcome == emulator::RunOutcome::exited && !options.close_at_end) {
        // Only a show that ended by itself leaves a screen to look at: a time bound, a fault or
        // a stop ends the run at once.
        run.hold_final_screen(held_screen);
        current->set_time_limit_ns(emulator::kNever);
        current->run_at_prompt();
        // A save, or a key, at the final screen starts a watched show again.
        again = !run.closed() && !run.lost();
      }
      current->set_observer(outputs);
      if (!restarts || !again) break;
      // The outputs hold the first run; each later one starts with its own sound.
      current = restarts->next_run(entry);
      if (!current) break;
      outputs = nullptr;
      held_screen = nullptr;
      audio.stop();
    }
  }
  if (loss.connection_lost()) {
    // Nothing more may be asked of the display: what SDL holds of it is left to the process's
    // end.
    presenter.release();
    return result;
  }
  presenter.reset();
  if (window) SDL_DestroyWindow(window);
  return result;
}

}  // namespace

std::optional<emulator::RunResult> run_window_call(const WindowCall& call) {
  const machine::ProgramInfo& program = *call.program;
  WindowPcRestarts* const restarts = call.restarts;
  X11Loss loss;
  if (const auto why = start_video()) {
    std::fprintf(stderr, "%s: cannot open a window (%s); %s\n", program.name, why->c_str(),
                 no_window_hint(restarts));
    SDL_Quit();
    return std::nullopt;
  }
  const auto result = run_in_window(*call.pc, program, *call.options, call.outputs,
                                    call.held_screen, restarts, loss);
  // After the sound, which run_in_window closes; with the connection gone nothing more may be
  // asked of the display.
  if (!loss.connection_lost()) SDL_Quit();
  return result;
}

}  // namespace host

// The module's one export, which the executables look up by name.
extern "C" __attribute__((visibility("default"))) std::optional<emulator::RunResult>
dosshows_run_window(const host::WindowCall& call) {
  return host::run_window_call(call);
}
