/*
 * Shows frames in a window by one of two paths, which open() settles: with renderer_ set they go
 * through textures of an SDL renderer, with it null they are scaled on the CPU into the window's
 * surface. present() lets frame_ find the lines that differ and skips a frame that is unchanged
 * and already drawn; redraw() shows the kept copy again. Before open() both do nothing.
 */
#include "host/window/presenter.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "host/run/picture_geometry.h"
#include "host/window/gpu.h"

namespace host {

// Destroying a renderer also frees its textures, so they have to go first. The window is not
// destroyed here.
WindowPresenter::~WindowPresenter() {
  if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

namespace {

// Whether an OpenGL renderer draws through a rasteriser on the CPU (Mesa's llvmpipe or
// softpipe), which costs several times what scaling on the CPU ourselves does: a GPU device
// may be there and still not be reached.
bool rasterises_on_the_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // Six letters are compared so that SDL's OpenGL ES renderers, "opengles" and "opengles2", match
  // as well.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (!name) return false;
  for (const char* cpu_rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (std::strstr(name, cpu_rasteriser)) return true;
  }
  return false;
}

// The window's pixels, when the scaler can write them: 32-bit words laid out as the frame's
// 0x00RRGGBB (any X server of 24 or 32 bits per pixel).
SDL_Surface* scalable_surface(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return nullptr;
  const Uint32 format = surface->format->format;
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
    // SDL reports no error for a surface it delivered, so the refusal sets its own.
    SDL_SetError("the window's pixel format %s is not one to scale into",
                 SDL_GetPixelFormatName(format));
    return nullptr;
  }
  return surface;
}

}  // namespace

bool WindowPresenter::open(SDL_Window* window) {
  window_ = window;
  // SDL reads this hint while it creates a renderer, so it must be set before each creation below.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // Choosing "software" does not ask for SDL's software renderer at first: it skips the GPU and
  // leads to the surface path.
  const bool software_chosen = driver && SDL_strcasecmp(driver, "software") == 0;
  if (driver && !software_chosen) {
    // The user chose one of SDL's renderers.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    return renderer_ != nullptr;
  }
  if (!software_chosen && gpu_may_draw(window)) {
    renderer_ =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ && rasterises_on_the_cpu(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (renderer_) return true;
  }
  // Without a GPU the picture is scaled here into the window's own pixels, which SDL would
  // otherwise keep in a texture of one of its renderers.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (scalable_surface(window)) return true;
  // The last resort, for a window whose pixels the scaler cannot write: SDL picks the renderer.
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  return renderer_ != nullptr;
}

void WindowPresenter::present(const emulator::DisplayFrame& frame) {
  if (!window_) return;
  const bool changed = frame_.take(frame.rgb, frame.width, frame.height);
  // An unchanged frame is still drawn while drawn_ is false, so a failed surface draw is tried
  // again at the next frame.
  if (frame_.empty() || (!changed && drawn_)) return;
  if (renderer_) {
    upload_changed_lines();
    draw_with_renderer();
  } else {
    draw_in_surface(!drawn_);
  }
}

void WindowPresenter::redraw() {
  if (!window_ || frame_.empty()) return;
  if (renderer_) {
    draw_with_renderer();
  } else {
    draw_in_surface(true);
  }
}

void WindowPresenter::draw_in_surface(bool everything) {
  // A draw that failed leaves the window's pixels unknown: the next one draws everything.
  drawn_ = false;
  SDL_Surface* surface = scalable_surface(window_);
  if (!surface) return;
  // SDL makes a new surface when the window changes size, and it holds nothing of the old picture.
  // The size is compared too, because a new surface may get the old one's address.
  if (surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    everything = true;
  }
  const PictureRect area = picture_rect(surface->w, surface->h);
  // New scaling moves the output rows, so those drawn earlier no longer fit.
  if (scaler_.configure(frame_.width(), frame_.height(), area.width, area.height)) {
    everything = true;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // Black also covers the bars around the picture, which a partial draw never touches.
  if (everything) SDL_FillRect(surface, nullptr, 0);
  // SDL gives the pitch in bytes, while the scaler steps in pixels: 2560 bytes are 640 pixels.
  const int pitch = surface->pitch / static_cast<int>(sizeof(uint32_t));
  uint32_t* origin =
      static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(pitch) * area.y + area.x;
  const auto& rows =
      scaler_.draw(frame_.pixels(), everything ? nullptr : frame_.changed_lines(), origin, pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (everything) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rows.empty()) {
    std::vector<SDL_Rect> rects;
    rects.reserve(rows.size());
    for (const SharpScaler::Rows& run : rows) {
      // The scaler counts rows from the top of the picture: with area.y 60, rows [10, 14) become y
      // 70 and height 4 in the window.
      rects.push_back(SDL_Rect{area.x, area.y + run.first, area.width, run.end - run.first});
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
  drawn_ = true;
}

bool WindowPresenter::ensure_frame_texture(int width, int height) {
  if (frame_texture_ && width == frame_width_ && height == frame_height_) return true;
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  // 0x00RRGGBB words, the layout DisplayFrame carries.
  frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
  // Without a texture the size is kept as 0, and the null pointer makes the next upload try again.
  frame_width_ = frame_texture_ ? width : 0;
  frame_height_ = frame_texture_ ? height : 0;
  if (!frame_texture_) return false;
  // Nearest keeps the edges of pixels hard when the frame is enlarged by whole factors.
  SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
  return true;
}

bool WindowPresenter::ensure_prescaled_texture(int width, int height) {
  if (prescaled_texture_ && width == prescaled_width_ && height == prescaled_height_) return true;
  if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
  prescaled_texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!prescaled_texture_) return false;
  // Linear filtering applies to the last step only, from the enlarged copy to the size in the
  // window.
  SDL_SetTextureScaleMode(prescaled_texture_, SDL_ScaleModeLinear);
  prescaled_width_ = width;
  prescaled_height_ = height;
  return true;
}

void WindowPresenter::upload_changed_lines() {
  const int width = frame_.width();
  const int height = frame_.height();
  // A new texture holds nothing yet: every line goes up.
  const bool fresh = !frame_texture_ || width != frame_width_ || height != frame_height_;
  // This call updates frame_width_ and frame_height_, so fresh has to be worked out before it.
  if (!ensure_frame_texture(width, height)) return;
  const uint8_t* changed = frame_.changed_lines();
  const int pitch = width * static_cast<int>(sizeof(uint32_t));
  for (int y = 0; y < height;) {
    if (!fresh && !changed[y]) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < height && (fresh || changed[end])) ++end;
    const SDL_Rect lines{0, y, width, end - y};
    SDL_UpdateTexture(frame_texture_, &lines, frame_.pixels() + static_cast<size_t>(width) * y,
                      pitch);
    y = end;
  }
}

void WindowPresenter::draw_with_renderer() {
  // The texture keeps the last frame, so redraw() needs no new upload.
  if (!frame_texture_) return;
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const PictureRect area = picture_rect(output_width, output_height);
  const SDL_Rect destination{area.x, area.y, area.width, area.height};
  const Prescale prescale = prescale_for(frame_width_, frame_height_, area);
  const int prescaled_width = frame_width_ * prescale.x_factor;
  // With factors 3 and 4, for example, a 320 x 200 frame is enlarged to 960 x 800.
  const int prescaled_height = frame_height_ * prescale.y_factor;

  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // After a present SDL does not promise the back buffer's contents, so the whole picture is drawn
  // even when one line changed.
  SDL_RenderClear(renderer_);
  const bool whole_multiple = prescaled_width == area.width && prescaled_height == area.height;
  // One nearest copy is exact when the enlarged size is the area's own. It also serves where the
  // renderer cannot draw into a texture or the texture cannot be made.
  if (whole_multiple || !SDL_RenderTargetSupported(renderer_) ||
      !ensure_prescaled_texture(prescaled_width, prescaled_height)) {
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, &destination);
  } else {
    // The frame fills the whole enlarged texture, so that needs no clearing. The target must
    // return to the window before the second copy, or the texture would be drawn into itself.
    SDL_SetRenderTarget(renderer_, prescaled_texture_);
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, prescaled_texture_, nullptr, &destination);
  }
  SDL_RenderPresent(renderer_);
  drawn_ = true;
}

}  // namespace host
