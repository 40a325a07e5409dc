#include "emulator/devices/vga/render/vga_render.h"

#include <cstring>

namespace emulator {

void draw_graphics_scan_line(const uint8_t* video_memory, const ScanCounters& counters,
                             uint8_t* out) {
  // Doubleword mode: each address counter step is four bytes (four pixels).
  constexpr uint32_t kAddressMask = kVideoMemoryBytes - 1;
  const uint32_t first_byte = uint32_t{counters.row_address} * 4;
  if (first_byte + kGraphicsWidth <= kVideoMemoryBytes) {
    std::memcpy(out, video_memory + first_byte, kGraphicsWidth);
    return;
  }
  for (int x = 0; x < kGraphicsWidth; ++x) {
    out[x] = video_memory[(first_byte + x) & kAddressMask];
  }
}

}  // namespace emulator
