/*
 * Uploads frames to a texture and draws them centred at 4:3 on black. open must succeed before
 * anything shows; present then uploads a frame that differs from the last and draws it, while
 * redraw repeats the texture already uploaded. draw works out the layout afresh each time, so a
 * resized window needs no other notice. Both textures are kept between frames and remade when
 * their size changes.
 */
#include "host/window_presenter.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "host/window_geometry.h"

namespace host {

// Textures go first: destroying the renderer frees those it still has, and their pointers would
// then dangle.
WindowPresenter::~WindowPresenter() {
  if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

namespace {

// Whether an OpenGL renderer draws through a rasteriser on the CPU (Mesa's llvmpipe or
// softpipe, as under Xvfb or in a virtual machine), which costs several times what SDL's own
// software renderer does for the same picture.
bool rasterises_on_the_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // Comparing six characters accepts "opengl", "opengles" and "opengles2" alike.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  // Looked up through SDL, so nothing here links to OpenGL; the renderer just created supplies the
  // context the call needs.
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

}  // namespace

bool WindowPresenter::open(SDL_Window* window) {
  // Set before any renderer is created, since SDL reads the hint at creation.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    // The user chose the renderer.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
  } else {
    renderer_ =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ && rasterises_on_the_cpu(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      // Null leads into the software fallback below, just as a failed creation does.
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // Without a GPU: SDL's software renderer, drawing straight into the window's own pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return renderer_ != nullptr;
}

bool WindowPresenter::ensure_frame_texture(int width, int height) {
  if (frame_texture_ && width == frame_width_ && height == frame_height_) return true;
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  // 0x00RRGGBB words, the layout DisplayFrame carries.
  frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
  if (!frame_texture_) return false;
  // Nearest sampling keeps pixel edges hard while enlarging.
  SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
  frame_width_ = width;
  frame_height_ = height;
  return true;
}

bool WindowPresenter::ensure_prescaled_texture(int width, int height) {
  if (prescaled_texture_ && width == prescaled_width_ && height == prescaled_height_) return true;
  if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
  prescaled_texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  // Not fatal: draw then scales the frame texture straight to the window.
  if (!prescaled_texture_) return false;
  SDL_SetTextureScaleMode(prescaled_texture_, SDL_ScaleModeLinear);
  prescaled_width_ = width;
  prescaled_height_ = height;
  return true;
}

void WindowPresenter::present(const machine::DisplayFrame& frame) {
  if (!renderer_ || !frame.rgb || frame.width <= 0 || frame.height <= 0) return;
  const size_t pixel_count = static_cast<size_t>(frame.width) * frame.height;
  // The pixel count alone would not do: 320 x 200 and 640 x 100 both hold 64000.
  const bool same_size = frame.width == frame_width_ && frame.height == frame_height_;
  if (drawn_ && same_size && last_pixels_.size() == pixel_count &&
      std::memcmp(last_pixels_.data(), frame.rgb, pixel_count * sizeof(uint32_t)) == 0) {
    return;
  }
  if (!ensure_frame_texture(frame.width, frame.height)) return;
  last_pixels_.assign(frame.rgb, frame.rgb + pixel_count);
  // The pitch is in bytes: 1280 for a frame 320 wide.
  SDL_UpdateTexture(frame_texture_, nullptr, frame.rgb,
                    frame.width * static_cast<int>(sizeof(uint32_t)));
  draw();
}

void WindowPresenter::redraw() {
  // Before the first frame there is no texture, and nothing is drawn.
  if (renderer_ && frame_texture_) draw();
}

void WindowPresenter::draw() {
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const PictureRect area = picture_rect(output_width, output_height);
  const SDL_Rect destination{area.x, area.y, area.width, area.height};
  // A 320 x 200 frame in a 1440 x 1080 area gets factors 5 and 6: enlarged to 1600 x 1200, then
  // reduced.
  const Prescale prescale = prescale_for(frame_width_, frame_height_, area);
  const int prescaled_width = frame_width_ * prescale.x_factor;
  const int prescaled_height = frame_height_ * prescale.y_factor;

  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // In a 1600 x 1200 area the same factors fit exactly, so one nearest copy is enough.
  const bool whole_multiple = prescaled_width == area.width && prescaled_height == area.height;
  if (whole_multiple || !SDL_RenderTargetSupported(renderer_) ||
      !ensure_prescaled_texture(prescaled_width, prescaled_height)) {
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, &destination);
  } else {
    SDL_SetRenderTarget(renderer_, prescaled_texture_);
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
    // Back to the window before the second copy, or the texture would be drawn into itself.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, prescaled_texture_, nullptr, &destination);
  }
  SDL_RenderPresent(renderer_);
  drawn_ = true;
}

}  // namespace host
