/*
 * Draws one sprite straight into video memory at the places in img.stamp.offsets, in array order,
 * so that a later stamp covers an earlier one wherever its pixels are not transparent.
 */
#include "zoomshow/stamps.h"

#include "machine/block.h"
#include "zoomshow/image.h"
#include "zoomshow/retrace.h"

namespace zoomshow {

void draw_stamps() {
  const ZoomImage& img = image();
  const machine::FarPtr pixels = machine::far_address(img.stamp.pixels);
  for (uint16_t i = 0; i < kStampCount; ++i) {
    const uint16_t offset = img.stamp.offsets[i];
    wait_retrace();
    for (uint16_t row = 0; row < kStampHeight; ++row) {
      machine::block_copy_transparent(
          machine::kGraphicsMemory + static_cast<uint16_t>(offset + row * kScreenWidth),
          pixels + static_cast<uint16_t>(row * kStampWidth), kStampWidth);
    }
  }
}

}  // namespace zoomshow
