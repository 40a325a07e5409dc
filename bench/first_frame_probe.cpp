// Preloaded into a window run (LD_PRELOAD), prints once on stderr how long after the moment
// in FIRST_FRAME_PROBE_START_NS (wall-clock ns, set by the caller just before it starts the
// show) the first frame was presented: "first frame presented after N.N ms". A frame is
// presented through SDL's renderer or, drawn without one, as the window's pixels are updated.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Rect;

namespace {

template <typename Function>
Function real(const char* name) {
  // SDL2 comes with the window module, loaded on its own (RTLD_LOCAL): after the probe in the
  // global scope there is nothing, so the function is taken from the library itself.
  void* function = dlsym(RTLD_NEXT, name);
  if (function == nullptr) {
    if (void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD)) function = dlsym(sdl, name);
  }
  return reinterpret_cast<Function>(function);
}

void report_first() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* start = std::getenv("FIRST_FRAME_PROBE_START_NS");
  if (!start) return;
  const double now_ns = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  std::fprintf(stderr, "first frame presented after %.1f ms\n", (now_ns - std::atof(start)) / 1e6);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto present = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  present(renderer);
  report_first();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto update = real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const int result = update(window);
  report_first();
  return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto update =
      real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = update(window, rects, count);
  report_first();
  return result;
}
