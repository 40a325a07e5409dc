/*
 * Turns one scan line of 80-column text into 720 DAC colour numbers. Each cell's character picks a
 * row of font dots, which blinking may blank and the cursor may then fill, before the attribute
 * controller maps the two colours and nine bytes are written. That order lets the cursor show over
 * a blinked-out character. Nothing is kept between calls: both blink phases come from the frame
 * number.
 */
#include "text/font/cp437_font.h"
#include "emulator/devices/vga/render/vga_render.h"

namespace emulator {
namespace {

constexpr int kColumns = 80;
constexpr int kCellWidth = 9;
constexpr uint8_t kBlinkAttributeBit = 0x80;
constexpr uint8_t kCursorDisabledBit = 0x20;  // Cursor Start bit 5
constexpr uint8_t kCursorLineMask = 0x1F;
constexpr uint8_t kFirstLineGraphic = 0xC0;
constexpr uint8_t kLastLineGraphic = 0xDF;
constexpr uint64_t kBlinkHalfPeriodFrames = 16;
constexpr uint64_t kCursorHalfPeriodFrames = 8;

// A start line above the end line gives no cursor, as the range does not wrap. Start 13 and end 14
// light rows 13 and 14.
bool cursor_on_line(const VgaCrtc& crtc, int row_scan, uint64_t frame_number) {
  const uint8_t start = crtc.reg(CrtcRegister::cursor_start);
  const uint8_t end = crtc.reg(CrtcRegister::cursor_end) & kCursorLineMask;
  if (start & kCursorDisabledBit) return false;
  if ((frame_number / kCursorHalfPeriodFrames) % 2 != 0) return false;
  return row_scan >= (start & kCursorLineMask) && row_scan <= end;
}

}  // namespace

void draw_text_scan_line(const VgaCrtc& crtc, const VgaAttribute& attribute,
                         const uint8_t* text_memory, uint64_t frame_number, const ScanCounters& row,
                         uint8_t* out) {
  const bool blink_enabled = attribute_blink_enabled(attribute);
  const bool blink_shows_background = (frame_number / kBlinkHalfPeriodFrames) % 2 != 0;
  const bool line_graphics = attribute_line_graphics_enabled(attribute);
  const bool cursor_line = cursor_on_line(crtc, row.row_scan, frame_number);
  const uint16_t cursor_address = crtc_cursor_location(crtc);

  for (int column = 0; column < kColumns; ++column) {
    const uint16_t address = static_cast<uint16_t>(row.row_address + column);
    // The mask wraps the 32 KB of text memory: address 4000h gives byte 0. The result is even, so
    // the attribute at byte + 1 stays inside.
    const uint32_t byte = (uint32_t{address} * 2) & (kTextMemoryBytes - 1);
    const uint8_t code = text_memory[byte];
    const uint8_t attr = text_memory[byte + 1];

    uint8_t foreground = attr & 0x0F;
    uint8_t background = (attr >> 4) & (blink_enabled ? 0x07 : 0x0F);
    uint8_t dots = text::kCp437Font[code][row.row_scan % text::kGlyphHeight];
    if (blink_enabled && (attr & kBlinkAttributeBit) && blink_shows_background) dots = 0;
    // The cursor underline covers the whole cell in its foreground colour.
    const bool cursor_here = cursor_line && address == cursor_address;
    if (cursor_here) dots = 0xFF;
    // Tests the dots after blinking, so a blanked line character leaves no stray ninth dot.
    const bool ninth_dot = cursor_here || (line_graphics && code >= kFirstLineGraphic &&
                                           code <= kLastLineGraphic && (dots & 0x01) != 0);

    const uint8_t fg = attribute_dac_colour(attribute, foreground);
    const uint8_t bg = attribute_dac_colour(attribute, background);
    uint8_t* cell = out + column * kCellWidth;
    for (int dot = 0; dot < 8; ++dot) cell[dot] = (dots & (0x80 >> dot)) ? fg : bg;
    cell[8] = ninth_dot ? fg : bg;
  }
}

}  // namespace emulator
