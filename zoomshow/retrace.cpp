#include "zoomshow/retrace.h"

#include "machine/ports.h"
#include "zoomshow/image.h"

namespace zoomshow {
namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kRetracePauseCalls = 3000;

}  // namespace

void wait_retrace() {
  while ((machine::in8(kInputStatus1) & kVerticalRetrace) == 0) {
  }
}

void retrace_pause() {
  for (uint16_t i = 0; i < kRetracePauseCalls; ++i) wait_retrace();
}

void upload_palette() {
  const ZoomImage& img = image();
  machine::out8(kDacWriteIndex, 0);
  wait_retrace();
  for (uint16_t i = 0; i < kPaletteBytes; ++i) machine::out8(kDacData, img.palette[i]);
}

}  // namespace zoomshow
