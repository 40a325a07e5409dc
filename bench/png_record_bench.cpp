// How fast one packer of --record writes a frame, and how large the file is: a mode 13h frame of
// a picture in 256 colours (the usual case, written indexed) and one of more colours (written as
// RGB), at the recording's packing and at the screenshots'.
// Usage: png_record_bench [FRAMES] [DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/outputs/png_writer.h"

namespace {

void measure(const char* label, host::PngPacking packing, const std::vector<uint32_t>& pixels,
             int frames, const std::string& dir) {
  emulator::DisplayFrame frame;
  frame.width = 320;
  frame.height = 400;
  frame.rgb = pixels.data();
  host::PngWriter writer(packing);
  uintmax_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", i);
    if (!writer.write(dir + name, frame, false)) {
      std::printf("%s: %s\n", label, writer.error().c_str());
      return;
    }
  }
  const double wall_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int i = 0; i < frames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", i);
    bytes += std::filesystem::file_size(dir + name);
  }
  std::printf("%-36s %7.0f frames per second  %7.1f us per frame  %6ju bytes a frame\n", label,
              frames / wall_s, wall_s * 1e6 / frames, bytes / static_cast<uintmax_t>(frames));
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir =
      argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "png_record_bench").string();
  std::filesystem::create_directories(dir);
  std::vector<uint32_t> indexed(320 * 400);
  std::vector<uint32_t> rgb(320 * 400);
  uint32_t noise = 1;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      // A picture-like frame: smooth gradients, dithered in some places as a 256-colour
      // picture is, which packs about as well as the shows' own pictures.
      noise = noise * 1103515245u + 12345u;
      const uint32_t dither = ((x >> 5) ^ (y >> 5)) & (noise >> 31);
      const uint32_t level = (static_cast<uint32_t>(x / 2 + y / 4) + dither) & 0xFF;
      indexed[y * 320 + x] = level * 0x010101u >> 2 << 2;
      rgb[y * 320 + x] =
          (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y / 2) << 8) | level;
    }
  }
  const int small_frames = frames / 10 > 0 ? frames / 10 : 1;  // the tight packing is slow
  measure("256 colours, recording", host::PngPacking::fast, indexed, frames, dir);
  measure("256 colours, screenshot", host::PngPacking::small, indexed, small_frames, dir);
  measure("more colours, recording", host::PngPacking::fast, rgb, frames, dir);
  measure("more colours, screenshot", host::PngPacking::small, rgb, small_frames, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
