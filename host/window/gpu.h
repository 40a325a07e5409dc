// Whether a window's picture may be drawn by a GPU, found out without starting OpenGL: where
// none can be reached (Xvfb, virtual machines, remote desktops), starting it costs a tenth of
// a second only to get a rasteriser on the CPU.
#pragma once

#include <SDL2/SDL_video.h>

namespace host {

bool gpu_may_draw(SDL_Window* window);

}  // namespace host
