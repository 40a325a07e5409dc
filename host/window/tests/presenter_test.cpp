// Runs against a real SDL window (under Xvfb in CI) with the software renderer, whose picture
// can be read back after it was presented.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/window/gpu.h"
#include "host/window/presenter.h"

namespace host {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kBlack = 0x000000;

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Presents frame in a window of the given size and reads the window's pixels back.
  std::vector<uint32_t> show(const emulator::DisplayFrame& frame, int width, int height) {
    return show_in_turn({frame}, width, height);
  }

  // Presents the frames one after the other in one window and reads its pixels back.
  std::vector<uint32_t> show_in_turn(const std::vector<emulator::DisplayFrame>& frames, int width,
                                     int height) {
    if (window_) SDL_DestroyWindow(window_);
    window_ = SDL_CreateWindow("presenter test", 0, 0, width, height, SDL_WINDOW_RESIZABLE);
    EXPECT_NE(window_, nullptr) << SDL_GetError();
    if (!window_) return {};
    WindowPresenter presenter;
    EXPECT_TRUE(presenter.open(window_)) << SDL_GetError();
    for (const emulator::DisplayFrame& frame : frames) presenter.present(frame);
    return window_pixels(width, height);
  }

  std::vector<uint32_t> window_pixels(int width, int height) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (!surface) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
      for (int x = 0; x < width; ++x) {
        uint32_t word = 0;
        std::memcpy(&word, row + x * surface->format->BytesPerPixel,
                    surface->format->BytesPerPixel);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(word, surface->format, &r, &g, &b);
        pixels[static_cast<size_t>(y) * width + x] = (uint32_t{r} << 16) | (g << 8) | b;
      }
    }
    SDL_UnlockSurface(surface);
    return pixels;
  }

  SDL_Window* window_ = nullptr;
};

// A frame of horizontal bands, band_lines scan lines each, white and blue in turn.
std::vector<uint32_t> banded_rows(int width, int height, int band_lines) {
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgb[y * width + x] = (y / band_lines) % 2 ? kBlue : kWhite;
  return rgb;
}

// A frame of vertical bands, band_dots pixels each.
std::vector<uint32_t> banded_columns(int width, int height, int band_dots) {
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgb[y * width + x] = (x / band_dots) % 2 ? kBlue : kWhite;
  return rgb;
}

emulator::DisplayFrame frame_of(const std::vector<uint32_t>& rgb, int width, bool text) {
  emulator::DisplayFrame frame;
  frame.text_mode = text;
  frame.width = width;
  frame.height = 400;
  frame.rgb = rgb.data();
  return frame;
}

// The lengths of the runs of one pure colour along a line of pixels, and how many pixels are
// blends (neither colour).
struct Runs {
  std::vector<int> pure_lengths;
  int blended = 0;
};

Runs runs_along(const std::vector<uint32_t>& line) {
  Runs runs;
  uint32_t current = line.empty() ? 0 : line[0];
  int length = 0;
  for (uint32_t pixel : line) {
    if (pixel != kWhite && pixel != kBlue) {
      ++runs.blended;
      if (length) runs.pure_lengths.push_back(length);
      length = 0;
      current = pixel;
      continue;
    }
    if (pixel != current && length) {
      runs.pure_lengths.push_back(length);
      length = 0;
    }
    current = pixel;
    ++length;
  }
  if (length) runs.pure_lengths.push_back(length);
  return runs;
}

TEST_F(PresenterTest, GraphicsRowsStaySharpInTheDefaultWindow) {
  // Pixel rows of mode 13h are two scan lines; bands of 4 pixel rows (8 lines) meet 49 times.
  const auto rgb = banded_rows(320, 400, 8);
  const auto pixels = show(frame_of(rgb, 320, false), 960, 720);
  ASSERT_EQ(pixels.size(), 960u * 720u);
  std::vector<uint32_t> column;
  for (int y = 0; y < 720; ++y) column.push_back(pixels[y * 960 + 480]);
  const Runs runs = runs_along(column);
  // Sharp: at most one blended row where two bands meet (plain linear scaling blurs two or
  // more), and every band the same height within a row (8 lines x 1.8 = 14.4 rows).
  EXPECT_LE(runs.blended, 49);
  ASSERT_EQ(runs.pure_lengths.size(), 50u);
  for (int length : runs.pure_lengths) {
    EXPECT_GE(length, 13);
    EXPECT_LE(length, 15);
  }
  // Three window columns to each frame column: the whole-number axis is exact.
  for (int x = 0; x < 960; ++x) ASSERT_EQ(pixels[5 * 960 + x], kWhite) << "column " << x;
}

TEST_F(PresenterTest, TextColumnsStaySharpAndFillTheSameArea) {
  // 9-dot character cells, white and blue in turn: 80 cells across 720 dots.
  const auto rgb = banded_columns(720, 400, 9);
  const auto pixels = show(frame_of(rgb, 720, true), 960, 720);
  ASSERT_EQ(pixels.size(), 960u * 720u);
  const std::vector<uint32_t> row(pixels.begin() + 360 * 960, pixels.begin() + 361 * 960);
  const Runs runs = runs_along(row);
  EXPECT_LE(runs.blended, 79);
  ASSERT_GE(runs.pure_lengths.size(), 80u);
  for (int length : runs.pure_lengths) {
    EXPECT_GE(length, 11);  // 9 dots x 4/3 = 12 columns
    EXPECT_LE(length, 13);
  }
  EXPECT_EQ(pixels[0], kWhite) << "the picture reaches the window's corner";
  EXPECT_EQ(pixels[960 * 720 - 1], kBlue);
}

TEST_F(PresenterTest, AWideWindowShowsThePictureInFourByThreeWithBlackBars) {
  const std::vector<uint32_t> rgb(320 * 400, kWhite);
  const auto pixels = show(frame_of(rgb, 320, false), 1280, 720);
  ASSERT_EQ(pixels.size(), 1280u * 720u);
  // 960 x 720 in the middle: 160 black columns on each side.
  for (int y : {0, 359, 719}) {
    const uint32_t* row = &pixels[y * 1280];
    EXPECT_EQ(row[159], kBlack) << "row " << y;
    EXPECT_EQ(row[160], kWhite) << "row " << y;
    EXPECT_EQ(row[1119], kWhite) << "row " << y;
    EXPECT_EQ(row[1120], kBlack) << "row " << y;
  }
}

TEST_F(PresenterTest, FramesShownInTurnEndAsTheLastShownAlone) {
  // Bands that move by a line, then a switch to text mode and back: each frame after the first
  // redraws only what changed, or everything when the mode changes.
  const auto first = banded_rows(320, 400, 8);
  const auto moved = banded_rows(320, 400, 9);
  const auto text = banded_columns(720, 400, 9);
  const std::vector<emulator::DisplayFrame> frames = {
      frame_of(first, 320, false), frame_of(moved, 320, false), frame_of(text, 720, true),
      frame_of(first, 320, false), frame_of(moved, 320, false)};
  const auto in_turn = show_in_turn(frames, 1000, 700);
  const auto alone = show(frame_of(moved, 320, false), 1000, 700);
  ASSERT_EQ(in_turn.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    ASSERT_EQ(in_turn[i], alone[i]) << "pixel " << i % 1000 << "," << i / 1000;
  }
}

TEST_F(PresenterTest, WithoutAGpuToReachTheWindowIsDrawnWithoutStartingOpenGl) {
  // Xvfb offers no DRI, so whatever devices the machine has, OpenGL there would only rasterise
  // on the CPU: the presenter must not start it to find out.
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  window_ = SDL_CreateWindow("presenter test", 0, 0, 960, 720, 0);
  ASSERT_NE(window_, nullptr) << SDL_GetError();
  EXPECT_FALSE(gpu_may_draw(window_));
  WindowPresenter presenter;
  ASSERT_TRUE(presenter.open(window_)) << SDL_GetError();
  const std::vector<uint32_t> rgb(320 * 400, kBlue);
  presenter.present(frame_of(rgb, 320, false));
  EXPECT_EQ(SDL_GetRenderer(window_), nullptr) << "drawn through one of SDL's renderers";
  EXPECT_EQ(dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "OpenGL was loaded";
  EXPECT_EQ(window_pixels(960, 720)[360 * 960 + 480], kBlue);
}

}  // namespace
}  // namespace host
