// Draws the emulated PC's frames into an SDL window: 4:3, sharp, whatever the window's size.
#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <vector>

#include "emulator/pc.h"

namespace host {

class WindowPresenter {
 public:
  WindowPresenter() = default;
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Creates the renderer for window; false (with SDL_GetError set) when none can be had.
  bool open(SDL_Window* window);

  // Shows frame at once: no waiting for the display's refresh, so the emulation keeps its own
  // 70 Hz and a 60 Hz display shows the latest frame at each of its refreshes.
  void present(const machine::DisplayFrame& frame);
  // Shows the last frame again (after the window changed size or was uncovered).
  void redraw();

 private:
  bool ensure_frame_texture(int width, int height);
  bool ensure_prescaled_texture(int width, int height);
  void draw();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;  // the frame as it came, sampled nearest
  int frame_width_ = 0;
  int frame_height_ = 0;
  SDL_Texture* prescaled_texture_ = nullptr;  // enlarged by whole factors, reduced linearly
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
  std::vector<uint32_t> last_pixels_;  // to skip drawing a frame that shows nothing new
  bool drawn_ = false;
};

}  // namespace host
