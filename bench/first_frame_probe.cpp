// Preloaded into a window run (LD_PRELOAD), prints once on stderr how long after the moment
// in FIRST_FRAME_PROBE_START_NS (wall-clock ns, set by the caller just before it starts the
// show) the first frame was presented: "first frame presented after N.N ms".
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static bool reported = false;
  real(renderer);
  if (reported) return;
  reported = true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* start = std::getenv("FIRST_FRAME_PROBE_START_NS");
  if (!start) return;
  const double now_ns = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  std::fprintf(stderr, "first frame presented after %.1f ms\n", (now_ns - std::atof(start)) / 1e6);
}
