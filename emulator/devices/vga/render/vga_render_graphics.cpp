#include "emulator/devices/vga/render/vga_render.h"

namespace emulator {

void draw_graphics_scan_line(const VgaDac& dac, const uint8_t* video_memory,
                             const ScanCounters& counters, uint32_t* out) {
  // Doubleword mode: each address counter step is four bytes (four pixels).
  constexpr uint32_t kAddressMask = kVideoMemoryBytes - 1;
  const uint32_t first_byte = uint32_t{counters.row_address} * 4;
  for (int x = 0; x < kGraphicsWidth; ++x) {
    out[x] = dac.host_rgb[video_memory[(first_byte + x) & kAddressMask]];
  }
}

}  // namespace emulator
