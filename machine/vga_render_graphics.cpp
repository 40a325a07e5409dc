/*
 * Turns a scan line number into an address counter value, then the 320 video memory bytes found
 * there into host colours through the DAC table.
 */
#include "machine/vga_render.h"

namespace machine {

RowStart crtc_row_start(const VgaCrtc& crtc, uint16_t start_address, int line) {
  const int line_compare = crtc_line_compare(crtc);
  const bool lower_part = line > line_compare;
  const int lines_into_part = lower_part ? line - (line_compare + 1) : line;
  const int lines_per_row = crtc_scan_lines_per_row(crtc);
  const int row = lines_into_part / lines_per_row;
  RowStart start;
  start.address =
      static_cast<uint16_t>((lower_part ? 0 : start_address) + row * crtc_row_pitch(crtc));
  start.row_scan = lines_into_part % lines_per_row;
  return start;
}

void draw_graphics_scan_line(const VgaCrtc& crtc, uint16_t start_address, const VgaDac& dac,
                             const uint8_t* video_memory, int line, uint32_t* out) {
  // Doubleword mode: each address counter step is four bytes (four pixels).
  constexpr uint32_t kAddressMask = kVideoMemoryBytes - 1;
  // An address of 80 gives byte 320.
  const uint32_t first_byte = uint32_t{crtc_row_start(crtc, start_address, line).address} * 4;
  for (int x = 0; x < kGraphicsWidth; ++x) {
    out[x] = dac.host_rgb[video_memory[(first_byte + x) & kAddressMask]];
  }
}

}  // namespace machine
