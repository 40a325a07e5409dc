/*
 * Each step of the rise is composed off screen in RiseBuffer, and after a retrace wait only the
 * rows the picture has reached go to video memory. save_strip has to run before the first
 * rise_step, because the steps take their background from SavedStrip and the last ones overwrite
 * the screen rows it came from.
 */
#include "zoomshow/rise.h"

#include "machine/block.h"
#include "zoomshow/image.h"
#include "zoomshow/retrace.h"

namespace zoomshow {
namespace {

constexpr uint16_t kRiseRegionOffset = 16059;  // (59, 50)
constexpr uint16_t kRiseSteps = 149;           // the picture's last row never shows
constexpr uint16_t kSavedStripBytes = kRiseWidth * kSavedStripRows;
constexpr uint16_t kRiseBufferBytes = kRiseWidth * kRiseHeight;

machine::FarPtr region_row(uint16_t row) {
  return machine::kGraphicsMemory + static_cast<uint16_t>(kRiseRegionOffset + row * kScreenWidth);
}

}  // namespace

void save_strip() {
  ZoomImage& img = image();
  const machine::FarPtr strip = machine::far_address(img.SavedStrip);
  for (uint16_t row = 0; row < kSavedStripRows; ++row) {
    machine::block_copy(strip + static_cast<uint16_t>(row * kRiseWidth), region_row(row),
                        kRiseWidth);
  }
}

void rise_step(uint16_t step) {
  ZoomImage& img = image();
  const machine::FarPtr buffer = machine::far_address(img.RiseBuffer);
  // Rebuilt from scratch every step: the saved strip, then colour 0 below it.
  machine::block_copy(buffer, machine::far_address(img.SavedStrip), kSavedStripBytes);
  machine::block_fill(buffer + kSavedStripBytes, 0, kRiseBufferBytes - kSavedStripBytes);
  // Step 1 gives row 149, on screen row 199; step 149 gives row 1, so region row 0 is not redrawn.
  const auto top_row = static_cast<uint16_t>(kRiseHeight - step);
  machine::block_copy_transparent(buffer + static_cast<uint16_t>(top_row * kRiseWidth),
                                  machine::far_address(img.rising_picture),
                                  static_cast<uint16_t>(step * kRiseWidth));
  wait_retrace();
  // Starts at top_row because the buffer holds colour 0 between strip and picture, where the
  // screen must keep its own pixels.
  for (uint16_t row = top_row; row < kRiseHeight; ++row) {
    machine::block_copy(region_row(row), buffer + static_cast<uint16_t>(row * kRiseWidth),
                        kRiseWidth);
  }
}

void raise_picture() {
  save_strip();
  for (uint16_t step = 1; step <= kRiseSteps; ++step) rise_step(step);
}

}  // namespace zoomshow
