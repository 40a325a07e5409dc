#include "host/window/x11_loss.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace host {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using IoErrorExitHandler = void (*)(Display*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, IoErrorExitHandler, void*);
using GetErrorText = int (*)(Display*, int, char*, int);
using DisplayName = char* (*)(Display*);

// Xlib calls its handlers on the thread that made the call, the window's; one window per process.
struct Watch {
  SetErrorHandler set_error_handler = nullptr;
  SetIoErrorHandler set_io_error_handler = nullptr;
  SetIoErrorExitHandler set_exit_handler = nullptr;
  GetErrorText get_error_text = nullptr;
  DisplayName display_name = nullptr;
  ErrorHandler previous = nullptr;
  IoErrorHandler previous_io = nullptr;
  bool watching = false;
  bool connection_lost = false;
  std::string what;
} watch;

// A request the server refused: after a window destroyed from outside, each drawing into it
// (BadDrawable, BadWindow). The first says what was lost; the run stops at its next frame.
int on_error(Display* display, XErrorEvent* error) {
  if (watch.what.empty()) {
    char text[160] = "";
    if (watch.get_error_text) watch.get_error_text(display, error->error_code, text, sizeof text);
    watch.what = std::string("the window was lost during the show (the X server refused to draw "
                             "into it: ") +
                 text + ")";
  }
  return 0;
}

// Called once the connection broke (Xlib's own prints a line and exits). Then the exit handler
// is called: returning from it instead of exiting leaves the display marked broken, and Xlib
// makes no more requests on it.
int on_connection_lost(Display* display) {
  if (!watch.connection_lost) {
    const char* name = watch.display_name ? watch.display_name(display) : "";
    watch.what = std::string("the X display ") + name + " was lost during the show";
  }
  watch.connection_lost = true;
  return 0;
}

void on_connection_lost_exit(Display*, void*) {}

}  // namespace

X11Loss::X11Loss() {
  watch = Watch{};
  // Before SDL's video starts: SDL's X11 driver keeps the handler it finds, calls it from its
  // own and puts it back as it quits, when the last errors of a destroyed window come in. The
  // library stays loaded for the handlers in it: SDL unloads its own use of it as it quits.
  void* x_library = dlopen("libX11.so.6", RTLD_LAZY);
  if (!x_library) return;
  watch.set_error_handler =
      reinterpret_cast<SetErrorHandler>(dlsym(x_library, "XSetErrorHandler"));
  watch.set_io_error_handler =
      reinterpret_cast<SetIoErrorHandler>(dlsym(x_library, "XSetIOErrorHandler"));
  watch.set_exit_handler =
      reinterpret_cast<SetIoErrorExitHandler>(dlsym(x_library, "XSetIOErrorExitHandler"));
  watch.get_error_text = reinterpret_cast<GetErrorText>(dlsym(x_library, "XGetErrorText"));
  watch.display_name = reinterpret_cast<DisplayName>(dlsym(x_library, "XDisplayString"));
  if (!watch.set_error_handler || !watch.set_io_error_handler) return;
  watch.previous = watch.set_error_handler(on_error);
  watch.watching = true;
}

void X11Loss::watch_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!watch.watching || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  // Xlib before 1.7 has no exit handler, and exits after the I/O error handler whatever it does:
  // there a lost connection still ends the process at once.
  if (!watch.set_exit_handler) return;
  watch.previous_io = watch.set_io_error_handler(on_connection_lost);
  watch.set_exit_handler(info.info.x11.display, on_connection_lost_exit, nullptr);
}

X11Loss::~X11Loss() {
  if (watch.watching && !watch.connection_lost) {
    watch.set_error_handler(watch.previous);
    if (watch.previous_io) watch.set_io_error_handler(watch.previous_io);
  }
  watch.watching = false;
}

const std::string& X11Loss::what() const {
  return watch.what;
}

bool X11Loss::connection_lost() const {
  return watch.connection_lost;
}

}  // namespace host
