// The split-screen effects: the picture rises into the screen or sinks out of it, one Line
// Compare value per frame, while the upper part shows empty video memory.
#include "machine/cpu.h"
#include "machine/ports.h"
#include "scrollshow/frame_wait.h"
#include "scrollshow/show_image.h"
#include "scrollshow/transitions.h"
#include "scrollshow/vga_ports.h"

namespace scrollshow {

namespace {

constexpr int32_t kScanLines = 400;
constexpr int32_t kSlideOutLast = 401;  // the slide-out goes on while the split is at most this

void write_crtc(uint8_t index, uint8_t value) {
  machine::out16(kCrtcIndex, static_cast<uint16_t>((value << 8) | index));
}

uint8_t read_crtc(uint8_t index) {
  machine::out8(kCrtcIndex, index);
  return machine::in8(kCrtcData);
}

void set_line_compare(int16_t value) {
  wait_frame();
  const uint16_t bits = static_cast<uint16_t>(value);
  write_crtc(kCrtcLineCompare, static_cast<uint8_t>(bits & 0xFF));
  const uint8_t overflow = read_crtc(kCrtcOverflow);
  write_crtc(kCrtcOverflow, static_cast<uint8_t>((overflow & ~0x10) | (((bits >> 8) & 1) << 4)));
  const uint8_t max_scan_line = read_crtc(kCrtcMaximumScanLine);
  write_crtc(kCrtcMaximumScanLine, static_cast<uint8_t>(max_scan_line & ~0x40));
}

// Start Address 7FFFh: video memory that the picture does not occupy and the mode set cleared.
void switch_start_address() {
  machine::cli();
  write_crtc(kCrtcStartAddressHigh, 0x7F);
  write_crtc(kCrtcStartAddressLow, 0xFF);
  machine::sti();
}

}  // namespace

void slide_in() {
  ShowImage& image = show_image();
  set_picture_palette();
  wait_frame();
  switch_start_address();
  wait_frame();
  copy_picture();
  // A step of 0 would never reach 0: it is taken as one step of the whole screen. A step that
  // does not divide 400 ends on 0 all the same, the last move being the shorter one.
  const int32_t step =
      image.description.slide_in_step == 0 ? kScanLines : image.description.slide_in_step;
  int32_t position = kScanLines;
  for (;;) {
    image.split_position = static_cast<int16_t>(position);
    set_line_compare(image.split_position);
    if (position == 0) break;
    position = position > step ? position - step : 0;
  }
}

void slide_out() {
  ShowImage& image = show_image();
  wait_frame();
  switch_start_address();
  // Counted wide, so that a large step cannot wrap the position round below 401 again; a step
  // of 0 would never leave the screen and is taken as one step past its bottom.
  const int32_t step =
      image.description.slide_out_step == 0 ? kSlideOutLast + 1 : image.description.slide_out_step;
  int32_t position = 0;
  do {
    position += step;
    image.split_position = static_cast<int16_t>(position);
    set_line_compare(image.split_position);
  } while (position <= kSlideOutLast);
}

}  // namespace scrollshow
