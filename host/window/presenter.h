// Draws the emulated PC's frames into an SDL window: 4:3, sharp, whatever the window's size.
#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include "emulator/pc.h"
#include "host/window/frame_changes.h"
#include "host/window/scaler.h"

namespace host {

class WindowPresenter {
 public:
  WindowPresenter() = default;
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Sets up drawing into window; false (with SDL_GetError set) when it cannot be drawn.
  bool open(SDL_Window* window);

  // Shows frame at once: no waiting for the display's refresh, so the emulation keeps its own
  // 70 Hz and a 60 Hz display shows the latest frame at each of its refreshes. Only what
  // changed since the frame before is scaled and sent.
  void present(const emulator::DisplayFrame& frame);
  // Shows the last frame again (after the window changed size or was uncovered).
  void redraw();

 private:
  // Without a GPU: scaled here, straight into the window's own pixels.
  void draw_in_surface(bool everything);
  // With a GPU: the frame's changed lines go into a texture that the GPU scales.
  bool ensure_frame_texture(int width, int height);
  bool ensure_prescaled_texture(int width, int height);
  void upload_changed_lines();
  void draw_with_renderer();

  SDL_Window* window_ = nullptr;
  FrameChanges frame_;
  bool drawn_ = false;

  SharpScaler scaler_;
  SDL_Surface* surface_ = nullptr;  // the window's pixels as last drawn
  int surface_width_ = 0;
  int surface_height_ = 0;

  SDL_Renderer* renderer_ = nullptr;      // only when the picture goes through SDL's renderer
  SDL_Texture* frame_texture_ = nullptr;  // the frame as it came, sampled nearest
  int frame_width_ = 0;
  int frame_height_ = 0;
  SDL_Texture* prescaled_texture_ = nullptr;  // enlarged by whole factors, reduced linearly
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
};

}  // namespace host
