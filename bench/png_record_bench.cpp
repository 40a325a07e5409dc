// How many frames a second --record can write: a mode 13h frame of a picture with 256 colours
// (the usual case, written indexed) and one of more colours (written as RGB), into a directory.
// Usage: png_record_bench [FRAMES] [DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_writer.h"

namespace {

void measure(const char* label, const std::vector<uint32_t>& pixels, int frames,
             const std::string& dir) {
  machine::DisplayFrame frame;
  frame.width = 320;
  frame.height = 400;
  frame.rgb = pixels.data();
  host::PngWriter writer(host::PngPacking::fast);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    frame.number = static_cast<uint64_t>(i);
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", i);
    if (!writer.write(dir + name, frame, false)) {
      std::printf("%s: %s\n", label, writer.error().c_str());
      return;
    }
  }
  const double wall_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-26s %8.0f frames per second  %8.1f us per frame\n", label, frames / wall_s,
              wall_s * 1e6 / frames);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir =
      argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "png_record_bench").string();
  std::filesystem::create_directories(dir);
  std::vector<uint32_t> indexed(320 * 400);
  std::vector<uint32_t> rgb(320 * 400);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      // A picture-like frame: smooth gradients with some detail.
      const uint32_t level = static_cast<uint32_t>(((x / 2) ^ (y / 4)) + x / 8) & 0xFF;
      indexed[y * 320 + x] = level * 0x010101u >> 2 << 2;
      rgb[y * 320 + x] =
          (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y / 2) << 8) | level;
    }
  }
  measure("mode 13h, 256 colours", indexed, frames, dir);
  measure("mode 13h, more colours", rgb, frames, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
