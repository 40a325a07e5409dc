#include "host/window/gpu.h"

#include <SDL2/SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace host {
namespace {

// A GPU driver is reached through a render node (/dev/dri/renderD128 and on), or NVIDIA's own
// driver through its device.
bool has_gpu_device() {
  if (access("/dev/nvidiactl", F_OK) == 0) return true;
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  }
  closedir(dri);
  return found;
}

// An X server hands OpenGL a GPU only through DRI; without it (Xvfb, Xvnc, most remote
// desktops) OpenGL rasterises on the CPU. Asked through the X library SDL has already loaded;
// when it cannot be asked, the GPU is given the benefit of the doubt.
bool x_server_offers_dri(Display* display) {
  void* x_library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x_library) return true;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(dlsym(x_library, "XQueryExtension"));
  bool offered = true;
  if (query) {
    int opcode = 0, event = 0, error = 0;
    offered = query(display, "DRI3", &opcode, &event, &error) ||
              query(display, "DRI2", &opcode, &event, &error);
  }
  dlclose(x_library);
  return offered;
}

}  // namespace

bool gpu_may_draw(SDL_Window* window) {
  if (!has_gpu_device()) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    return x_server_offers_dri(info.info.x11.display);
  }
  return true;
}

}  // namespace host
