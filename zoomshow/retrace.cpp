#include "zoomshow/retrace.h"

#include <cstdint>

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
  // A poll stops after 65,535 reads (about four frames) without the bit: then it polls again.
  while ((machine::poll_port(kInputStatus1, kVerticalRetrace, kVerticalRetrace, UINT16_MAX).value &
          kVerticalRetrace) == 0) {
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
