#include "zoomshow/animation.h"

#include "machine/block.h"
#include "zoomshow/image.h"
#include "zoomshow/playback.h"
#include "zoomshow/retrace.h"

namespace zoomshow {
namespace {

constexpr uint16_t kFramePlace = 42285;  // (45, 132)
constexpr uint16_t kFrameCycles = 18;
constexpr uint16_t kWaitsPerFrame = 50;

// Copied whole and opaque. The last row falls one row below the screen, into graphics memory
// that is not displayed; it is written there like the others.
void copy_frame(uint16_t frame) {
  const machine::FarPtr pixels = machine::far_address(image().animation_frames[frame]);
  for (uint16_t row = 0; row < kFrameHeight; ++row) {
    machine::block_copy(
        machine::kGraphicsMemory + static_cast<uint16_t>(kFramePlace + row * kScreenWidth),
        pixels + static_cast<uint16_t>(row * kFrameWidth), kFrameWidth);
  }
}

void wait_retraces(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) wait_retrace();
}

}  // namespace

void animate_frames() {
  wait_retrace();
  for (uint16_t cycle = 0; cycle < kFrameCycles; ++cycle) {
    copy_frame(0);
    wait_retraces(kWaitsPerFrame);
    copy_frame(1);
    wait_retraces(kWaitsPerFrame);
  }
  copy_frame(2);
  if (image().sound_enabled == 1) {
    wait_for_playback_end();
  } else {
    retrace_pause();
  }
}

}  // namespace zoomshow
